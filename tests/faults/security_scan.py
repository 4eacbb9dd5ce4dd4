#!/usr/bin/python3
"""Security scan of one full session: the game played through its driver (first start, a found word, a
token refresh), then every log of the session, the game's and the backend's, searched for the tokens,
sessions and passwords that were issued; the listening sockets of the game and of tessary-server
checked to be on loopback only; the data folder and its secrets checked to be owner-only.

    security_scan.py --tessary build/App/tessary --server build/Server/tessary-server
"""

import argparse
import datetime as dt
import hashlib
import json
import os
import re
import shutil
import sqlite3
import ssl
import stat
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from crash_campaign import SEED_WORDS, seed_days  # noqa: E402
from fault_proxy import BackendConnection  # noqa: E402
from tessary_driver import Backend, Driver, boot_through_first_start, embeds_backend, iso  # noqa: E402

JWT = re.compile(r"eyJ[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,}")
SECRET_NAMES = re.compile(r"(session|token|key|secret|password|store|\.db|\.sqlite)", re.I)
MIN_SECRET = 16  # shorter values (ids of days, letters) would match by chance
HEX64 = re.compile(r"[0-9a-f]{64}")
CANDIDATE = re.compile(r"[A-Za-z0-9._~+/=-]{16,}")


def issued_secrets(data):
    """What the session's stores say was issued: (secrets held in the clear on the device, SHA-256 keys
    under which the server keeps the tokens and sessions it handed out)."""
    clear, keys = set(), set()
    for root, _, files in os.walk(data):
        for name in files:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                head = f.read(16)
            if head.startswith(b"SQLite format 3\0"):
                con = sqlite3.connect(path)
                try:
                    tables = [r[0] for r in con.execute("SELECT name FROM sqlite_master WHERE type='table'")]
                    for t in tables:
                        cursor = con.execute(f'SELECT * FROM "{t}"')
                        columns = [c[0] for c in cursor.description]
                        for row in cursor:
                            for column, v in zip(columns, row):
                                if column.endswith("_key") and isinstance(v, str) and HEX64.fullmatch(v):
                                    keys.add(v)
                finally:
                    con.close()
            elif name.endswith(".json") and SECRET_NAMES.search(os.path.relpath(path, data)):
                try:
                    with open(path) as f:
                        collect_secrets(json.load(f), clear)
                except ValueError:
                    pass
    return clear, keys


def collect_secrets(value, out, key=""):
    """Long strings of a session file, but for identifiers (a player id is no secret, and is logged)."""
    if isinstance(value, dict):
        for k, v in value.items():
            collect_secrets(v, out, k)
    elif isinstance(value, list):
        for v in value:
            collect_secrets(v, out, key)
    elif isinstance(value, str) and len(value) >= MIN_SECRET and not key.lower().endswith("id"):
        out.add(value)


def scan_logs(logs, clear, keys):
    """(log, what) for every token or issued secret found in a log."""
    found = []
    for log in logs:
        with open(log, errors="replace") as f:
            text = f.read()
        for m in JWT.finditer(text):
            found.append((log, f"a token: {m.group(0)[:12]}…"))
        for s in clear:
            if s in text:
                found.append((log, f"a secret of the device: {s[:4]}…"))
        for word in set(CANDIDATE.findall(text)):
            if hashlib.sha256(word.encode()).hexdigest() in keys:
                found.append((log, f"a token the server issued: {word[:4]}…"))
    return found


def listening_addresses(pid):
    """The local addresses of the TCP sockets the process listens on."""
    inodes = set()
    fd_dir = f"/proc/{pid}/fd"
    for fd in os.listdir(fd_dir):
        try:
            target = os.readlink(os.path.join(fd_dir, fd))
        except OSError:
            continue
        if target.startswith("socket:["):
            inodes.add(target[8:-1])
    out = []
    for table, width in (("tcp", 8), ("tcp6", 32)):
        with open(f"/proc/{pid}/net/{table}") as f:
            next(f)
            for line in f:
                cols = line.split()
                if cols[3] == "0A" and cols[9] in inodes:  # LISTEN
                    out.append(decode_address(cols[1], width))
    return out


def decode_address(text, width):
    addr, port = text.split(":")
    raw = bytes.fromhex(addr)
    if width == 8:
        ip = ".".join(str(b) for b in raw[::-1])
    else:
        words = [raw[i:i + 4][::-1] for i in range(0, 16, 4)]
        ip = ":".join(b"".join(words).hex()[i:i + 4] for i in range(0, 32, 4))
    return f"{ip}:{int(port, 16)}"


def is_loopback(address):
    ip = address.rsplit(":", 1)[0]
    return ip.startswith("127.") or ip == "0000:0000:0000:0000:0000:0000:0000:0001"


def open_to_others(path):
    return stat.S_IMODE(os.lstat(path).st_mode) & 0o077


def mode_findings(data):
    """Paths under data that others may read: the folder itself, and every secret in it."""
    found = []
    if open_to_others(data):
        found.append(f"{data} is {oct(stat.S_IMODE(os.stat(data).st_mode))}")
    for root, dirs, files in os.walk(data):
        for name in files:
            path = os.path.join(root, name)
            rel = os.path.relpath(path, data)
            with open(path, "rb") as f:
                is_store = f.read(16).startswith(b"SQLite format 3\0")
            if (is_store or SECRET_NAMES.search(rel)) and open_to_others(path):
                found.append(f"{rel} is {oct(stat.S_IMODE(os.stat(path).st_mode))}")
    return found


def play_session(binary, data, log):
    drv = Driver(binary, data, log)
    now = dt.datetime.now(dt.timezone.utc).replace(tzinfo=None, microsecond=0)
    drv.send(f"clock {iso(now)}")
    boot_through_first_start(drv, seconds=60)
    listening = listening_addresses(drv.proc.pid)
    for word in SEED_WORDS[:3]:
        drv.send(f"submit {word}")
    # Past the token's refresh moment; a resume checks it at once.
    later = now + dt.timedelta(seconds=3400)
    drv.send(f"clock {iso(later)}")
    drv.send("pause")
    drv.send("resume")
    drv.send("advance 3")
    drv.log()
    drv.quit()
    return listening, drv.lines


def server_session(binary, folder):
    """tessary-server with one player signed up, logged in and refreshed, as the game does it; the
    addresses it listened on, and what it issued in the clear."""
    backend = Backend(binary, folder)
    try:
        issued = sign_in(backend.port, backend.ca, "tessary.localhost")
        return listening_addresses(backend.proc.pid), issued
    finally:
        backend.stop()


def sign_in(port, ca, domain):
    context = ssl.create_default_context(cafile=ca)

    def call(host, path, body, headers=None):
        conn = BackendConnection(f"{host}.{domain}", port, context)
        conn.request("POST", path, json.dumps(body), {"Content-Type": "application/json", **(headers or {})})
        reply = conn.getresponse()
        answer = json.loads(reply.read() or b"{}")
        conn.close()
        return answer

    def pool(operation, body):
        return call("userpool", "/", {"ClientId": "tessarylocaldev00client001", **body},
                    {"Content-Type": "application/x-amz-json-1.1",
                     "X-Amz-Target": f"AWSCognitoIdentityProviderService.{operation}"})

    player = call("identity", "/v1/anonymous", {})
    again = call("identity", "/v1/session", {"sessionToken": player["sessionToken"]})
    password = "Aa1!" + os.urandom(4).hex()
    pool("SignUp", {"Username": player["playerId"], "Password": password})
    challenge = pool("InitiateAuth", {"AuthFlow": "CUSTOM_AUTH", "AuthParameters": {"USERNAME": player["playerId"]}})
    result = pool("RespondToAuthChallenge", {
        "ChallengeName": "CUSTOM_CHALLENGE", "Session": challenge["Session"],
        "ChallengeResponses": {"USERNAME": player["playerId"], "ANSWER": again["accessToken"]}})["AuthenticationResult"]
    refreshed = pool("InitiateAuth", {"AuthFlow": "REFRESH_TOKEN_AUTH",
                                      "AuthParameters": {"REFRESH_TOKEN": result["RefreshToken"]}})
    return {player["sessionToken"], player["accessToken"], again["accessToken"], password, challenge["Session"],
            result["IdToken"], result["AccessToken"], result["RefreshToken"],
            refreshed["AuthenticationResult"]["IdToken"]}


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--tessary", required=True)
    p.add_argument("--server", required=True)
    p.add_argument("--keep")
    args = p.parse_args()
    root = args.keep or tempfile.mkdtemp(prefix="tessary-sec-")
    data = os.path.join(root, "data")
    os.makedirs(root, exist_ok=True)
    # The game makes its data folder itself, as on a player's first start.
    first = Driver(args.tessary, data, os.path.join(root, "game.log"))
    first.send("advance 0.5")
    first.quit()
    if not embeds_backend(args.tessary):
        now = dt.datetime.now(dt.timezone.utc).replace(tzinfo=None)
        seed_days(data, now - dt.timedelta(days=1), 3)

    game_log = os.path.join(root, "game.log")
    game_listening, _ = play_session(args.tessary, data, game_log)
    server_data = os.path.join(root, "server")
    server_addresses, server_issued = server_session(args.server, server_data)

    clear, keys = issued_secrets(data)
    server_clear, server_keys = issued_secrets(server_data)
    clear |= server_clear | server_issued
    keys |= server_keys
    logs = [game_log, server_data + ".log"]
    for folder in (data, server_data):
        for r, _, files in os.walk(folder):
            logs += [os.path.join(r, n) for n in files if n.endswith(".log")]
    leaks = scan_logs(logs, clear, keys)
    modes = mode_findings(data) + mode_findings(server_data)
    exposed = [a for a in game_listening + server_addresses if not is_loopback(a)]

    print(f"secrets issued in the session: {len(clear)} on the device, {len(keys)} kept by the server as keys; logs scanned: {len(logs)}; found in logs: {len(leaks)}")
    for log, what in leaks:
        print(f"  {os.path.relpath(log, root)}: {what}")
    print(f"listening: game {game_listening or 'nothing'}, tessary-server {server_addresses}; "
          f"beyond loopback: {len(exposed)}")
    print(f"files and folders open to others: {len(modes)}")
    for m in modes:
        print("  " + m)
    ok = not leaks and not exposed and not modes and server_addresses
    if ok and not args.keep:
        shutil.rmtree(root, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
