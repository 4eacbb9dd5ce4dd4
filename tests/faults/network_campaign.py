#!/usr/bin/python3
"""Network-fault campaign: the real game on a local backend behind a fault-injecting proxy. For each
fault and each kind of request (selection, puzzle, identity, userpool, attribution) one launch of a
returning player whose found words are on the device but whose day's puzzle is not; every request of
that kind meets the fault. Checks that the game never crashes, never hangs a frame, never loses a
found word, and prints the table fault x request -> what the player sees.

    network_campaign.py --tessary build/App/tessary --server build/Server/tessary-server [--brief]

make test runs each cell of the brief table as a test of its own (--only FAULT:KIND), so they run side
by side; --brief-cells lists them.
"""

import argparse
import json
import os
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fault_proxy import FAULTS, KINDS, FaultProxy  # noqa: E402
from tessary_driver import (FIRST_START_BUTTONS, Backend, Driver, GameGone, embeds_backend,  # noqa: E402
                            find_in_dump, found_words, texts_below)

BRIEF = [("500", "selection"), ("reset", "userpool"), ("garbage JSON", "puzzle"), ("slow", "identity"),
         ("wrong date", "selection"), ("expired token", "userpool")]
GAME_SECONDS = 150     # game time a launch may take: five tries and their pauses of 2 to 32 s fit
HANG_MS = 1000         # a frame that waited on the network would take the time-out or more; a busy
                       # machine alone stretches frames to a few hundred ms
SETUP_TIMEOUT = 10     # the fault-free launches that make the returning player: no fault to time out,
                       # only a busy machine
RETRY = re.compile(r"can't load, check your connection\. \((\d) / 5\)")


def write_profile(config_in, config_out, proxy_port, ca, timeout, name):
    """The local profile, without an embedded backend, its hosts routed to the proxy, as name.json."""
    with open(os.path.join(config_in, "local.json")) as f:
        profile = json.load(f)
    profile.pop("localBackend", None)
    domain = profile["backend"]["domain"]
    profile["http"] = {"caFile": ca, "timeoutSeconds": str(timeout),
                       "routes": [f"{k}.{domain}:443:127.0.0.1:{proxy_port}" for k in KINDS]}
    os.makedirs(config_out, exist_ok=True)
    for built in os.listdir(config_in):
        if not built.startswith("faults"):
            shutil.copy(os.path.join(config_in, built), config_out)
    with open(os.path.join(config_out, f"{name}.json"), "w") as f:
        json.dump(profile, f)
    return domain


class Launch:
    """What one launch showed."""

    def __init__(self):
        self.booted = False
        self.error_screen = False
        self.tries = 0
        self.words_shown = set()
        self.word_accepted = None
        self.longest_frame_ms = 0.0
        self.crashed = None
        self.game_seconds = 0.0


def play(binary, data, log, env, word, profile="faults"):
    drv = Driver(binary, data, log, ["--profile", profile], env=env)
    out = Launch()
    try:
        while out.game_seconds < GAME_SECONDS:
            drv.send("advance 0.5", timeout=120)
            out.game_seconds += 0.5
            lines = drv.log()
            out.words_shown.update(found_words(lines))
            out.booted |= "boot completed" in lines
            tree = drv.send("dump")["tree"]
            for bar in find_in_dump(tree, "LoadingBar"):
                for text in [bar.get("text", "")] + texts_below(bar):
                    m = RETRY.search(text)
                    if m:
                        out.tries = max(out.tries, int(m.group(1)))
            out.error_screen = any(e.get("visible") for e in find_in_dump(tree, "ReloadButton"))
            if out.booted or out.error_screen:
                break
            for button in FIRST_START_BUTTONS:
                drv.send(f"tap {button}")
        if out.booted and not out.error_screen:
            drv.send("advance 1")
            out.error_screen = any(e.get("visible") for e in find_in_dump(drv.send("dump")["tree"], "ReloadButton"))
            out.word_accepted = bool(drv.send(f"submit {word}").get("accepted")) if word else None
        out.longest_frame_ms = drv.send("frames").get("longestMs", 0.0)
        code = drv.quit()
        if code not in (0, 1):
            out.crashed = f"exit {code}"
    except (GameGone, TimeoutError) as e:
        out.crashed = str(e)
        drv.kill()
    return out


def describe(out, kept, total):
    if out.crashed:
        return f"CRASH ({out.crashed})"
    parts = []
    if out.tries:
        parts.append(f"\"can't load, check your connection.\" 1 to {out.tries} / 5")
    if out.error_screen:
        parts.append(f"error screen at {out.game_seconds:.0f} s")
    elif out.booted:
        parts.append("plays" if out.word_accepted is not False else "main screen, word refused")
    else:
        parts.append("still loading")
    parts.append(f"words {kept}/{total}")
    if out.longest_frame_ms > HANG_MS:
        parts.append(f"HANG {out.longest_frame_ms:.0f} ms")
    return ", ".join(parts)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--tessary")
    p.add_argument("--server")
    p.add_argument("--config", help="folder of the built profiles (default: next to tessary)")
    p.add_argument("--brief", action="store_true", help="a few faults, for make test")
    p.add_argument("--timeout", type=float, default=2.0, help="the game's HTTP time-out in seconds")
    p.add_argument("--only", action="append", metavar="FAULT:KIND", help="just these cells (repeatable)")
    p.add_argument("--keep", help="use and keep this folder")
    p.add_argument("--brief-cells", action="store_true", help="print the brief table's cells as FAULT:KIND")
    args = p.parse_args()

    if args.brief_cells:
        print("\n".join(f"{fault}:{kind}" for fault, kind in BRIEF))
        return 0
    if not args.tessary or not args.server:
        p.error("--tessary and --server are needed")

    if not embeds_backend(args.tessary):
        print("this build of tessary does not sign in yet: nothing to fault")
        return 77
    config_in = args.config or os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(args.tessary))),
                                            "Assets", "config")
    root = args.keep or tempfile.mkdtemp(prefix="tessary-net-")
    os.makedirs(root, exist_ok=True)
    backend = Backend(args.server, os.path.join(root, "backend"))
    proxy = FaultProxy(backend.port, os.path.dirname(backend.ca), "", slow_seconds=args.timeout * 2 + 1)
    config = os.path.join(root, "config")
    write_profile(config_in, config, proxy.port, backend.ca, args.timeout, "faults")
    write_profile(config_in, config, proxy.port, backend.ca, max(args.timeout, SETUP_TIMEOUT), "faults-setup")
    env = dict(os.environ, TESSARY_CONFIG_DIR=config)
    failures = []
    longest = 0.0
    try:
        # A returning player: signed up, two words found; then the day's caches are dropped, so every
        # launch asks for the selection and the puzzle again.
        template = os.path.join(root, "player")
        first = play(args.tessary, template, os.path.join(root, "player.log"), env, None, "faults-setup")
        if not first.booted or first.error_screen:
            print(f"the fault-free launch did not reach the game: {describe(first, 0, 0)}")
            return 1
        words = found_words_setup(args.tessary, template, root, env)
        cases = BRIEF if args.brief else [(f, k) for f in FAULTS for k in KINDS]
        if args.only:
            cases = [tuple(c.split(":", 1)) for c in args.only]
        table = {}
        for fault, kind in cases:
            data = os.path.join(root, f"run-{fault}-{kind}".replace(" ", "_"))
            shutil.copytree(template, data)
            for cache in ("selection-cache", "puzzle-cache"):
                shutil.rmtree(os.path.join(data, cache), ignore_errors=True)
            proxy.set_fault(kind, fault)
            seen_before = len(proxy.requests_of(kind))
            out = play(args.tessary, data, os.path.join(data + ".log"), env, next_word(template, words))
            proxy.set_fault(kind, None)
            hit = len(proxy.requests_of(kind)) - seen_before
            longest = max(longest, out.longest_frame_ms)
            kept = count_kept(data, words)
            playing = out.booted and not out.error_screen
            shown = len(words & out.words_shown) if playing else kept
            cell = describe(out, min(kept, shown), len(words))
            if hit == 0:
                cell += " (never asked)"
            table[(fault, kind)] = cell
            if out.crashed or out.longest_frame_ms > HANG_MS or kept < len(words) or shown < len(words):
                failures.append((fault, kind, cell))
            print(f"{fault:14} x {kind:11} -> {cell}", flush=True)
        print_table(table, cases)
    finally:
        proxy.close()
        backend.stop()
    print(f"launches: {len(table)}; longest frame: {longest:.0f} ms; crashes, hangs or lost words: {len(failures)}")
    for f in failures:
        print("  " + " x ".join(f[:2]) + ": " + f[2])
    if not failures and not args.keep:
        shutil.rmtree(root, ignore_errors=True)
    return 1 if failures else 0


def puzzle_words(data):
    for name in os.listdir(os.path.join(data, "puzzle-cache")):
        with open(os.path.join(data, "puzzle-cache", name)) as f:
            p = json.load(f)
        return p["Id"], p["ValidWords"]
    return None, []


def found_words_setup(binary, template, root, env):
    """Finds two words in the template player's puzzle; returns them."""
    _, valid = puzzle_words(template)
    words = set(valid[:2])
    drv = Driver(binary, template, os.path.join(root, "player.log"), ["--profile", "faults-setup"], env=env)
    drv.send("advance 3")
    for w in words:
        drv.send(f"submit {w}")
    drv.quit()
    return words


def next_word(template, words):
    _, valid = puzzle_words(template)
    left = [w for w in valid if w not in words]
    return left[0] if left else None


def count_kept(data, words):
    kept = set()
    folder = os.path.join(data, "found-words")
    for name in os.listdir(folder) if os.path.isdir(folder) else []:
        try:
            with open(os.path.join(folder, name)) as f:
                kept |= set(json.load(f))
        except (OSError, ValueError):
            pass
    return len(words & kept)


def print_table(table, cases):
    faults = [f for f in FAULTS if any(c[0] == f for c in cases)]
    kinds = [k for k in KINDS if any(c[1] == k for c in cases)]
    print()
    print("| fault | " + " | ".join(kinds) + " |")
    print("|---|" + "---|" * len(kinds))
    for f in faults:
        print(f"| {f} | " + " | ".join(table.get((f, k), "") for k in kinds) + " |")
    print()


if __name__ == "__main__":
    sys.exit(main())
