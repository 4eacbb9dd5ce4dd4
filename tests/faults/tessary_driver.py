"""A running `tessary --headless --script -`: one command in, its one JSON answer out, and a SIGKILL
that may fall at any moment (`kill_at`); a boot through the first start; what the game's log and dump
say; and a running `tessary-server serve` (Backend). Shared by the crash and network-fault campaigns and
the security scan."""

import json
import os
import re
import select
import signal
import subprocess
import time

# What a player taps on the first start: the terms, then the consent banner.
FIRST_START_BUTTONS = ["ConfirmButton", "ConsentAcceptAllButton"]
FOUND_WORD = "adding found word: "  # the log line of a found word shown, "adding found word: WORD, score: N"


class Killed(Exception):
    """The game was killed while a command was in progress (or between two)."""


class GameGone(Exception):
    """The game ended on its own."""


class Driver:
    def __init__(self, binary, data_dir, log_path, extra_args=(), env=None):
        self.log_path = log_path
        self._log_file = open(log_path, "ab")
        self.proc = subprocess.Popen(
            [binary, "--headless", "--script", "-", "--data-dir", data_dir, *extra_args],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self._log_file, env=env)
        self.started = time.monotonic()
        self.kill_at = None  # monotonic seconds; None: never
        self.lines = []      # every log line the game reported through "log", in order
        self._pending = b""

    def _check_kill(self):
        if self.kill_at is not None and time.monotonic() >= self.kill_at:
            self.kill()
            raise Killed()

    def kill(self):
        if self.proc.poll() is None:
            os.kill(self.proc.pid, signal.SIGKILL)
        self.proc.wait()
        self._close()

    def _close(self):
        for f in (self.proc.stdin, self.proc.stdout):
            try:
                f.close()
            except OSError:
                pass
        self._log_file.close()

    def send(self, command, timeout=120.0):
        """Sends one command; returns its answer as a dict. Raises Killed when kill_at falls first."""
        self._check_kill()
        try:
            self.proc.stdin.write((command + "\n").encode())
            self.proc.stdin.flush()
        except BrokenPipeError:
            raise GameGone(f"the game is gone (exit {self.proc.wait()}) before: {command}")
        deadline = time.monotonic() + timeout
        fd = self.proc.stdout.fileno()
        while b"\n" not in self._pending:
            now = time.monotonic()
            wait = deadline - now
            if self.kill_at is not None:
                wait = min(wait, self.kill_at - now)
            if wait <= 0:
                self._check_kill()
                self.kill()
                raise TimeoutError(f"no answer to {command!r} within {timeout} s")
            ready, _, _ = select.select([fd], [], [], wait)
            if not ready:
                continue
            chunk = os.read(fd, 65536)
            if not chunk:
                code = self.proc.wait()
                raise GameGone(f"the game ended (exit {code}) during: {command}")
            self._pending += chunk
        line, self._pending = self._pending.split(b"\n", 1)
        return json.loads(line)

    def log(self):
        """The log lines since the last call (also kept in self.lines)."""
        answer = self.send("log")
        new = [entry["text"] for entry in answer.get("lines", [])]
        self.lines.extend(new)
        return new

    def quit(self):
        self.kill_at = None
        try:
            self.send("quit", timeout=30)
        except (GameGone, BrokenPipeError):
            pass
        code = self.proc.wait(timeout=30)
        self._close()
        return code


def boot_through_first_start(drv, seconds):
    """Runs frames of 0.25 s until the boot completes, tapping through the first start on the way; True
    once it has, False if it has not within seconds of game time."""
    waited = 0.0
    while waited < seconds:
        drv.send("advance 0.25")
        waited += 0.25
        if "boot completed" in drv.log():
            return True
        for button in FIRST_START_BUTTONS:
            drv.send(f"tap {button}")
    return False


def embeds_backend(binary):
    """Whether this build of tessary plays on its embedded local backend (its --help offers --puzzle-seed)."""
    return "--puzzle-seed" in subprocess.run([binary, "--help"], capture_output=True, text=True).stdout


def iso(moment):
    """A naive UTC datetime as the driver's `clock` command takes it."""
    return moment.strftime("%Y-%m-%dT%H:%M:%SZ")


def found_words(lines):
    """The words of the log lines that show a found word, in order."""
    return [line[len(FOUND_WORD):].split(",")[0] for line in lines if line.startswith(FOUND_WORD)]


class Backend:
    """tessary-server serve on a free loopback port; its standard error goes to <folder>.log."""

    def __init__(self, binary, folder):
        self.proc = subprocess.Popen([binary, "serve", "--port", "0", "--data", folder],
                                     stdout=subprocess.PIPE, stderr=open(f"{folder}.log", "ab"), text=True)
        line = self.proc.stdout.readline()
        m = re.match(r"listening on 127\.0\.0\.1:(\d+) ca=(\S+)", line)
        if not m:
            self.proc.kill()
            raise RuntimeError(f"tessary-server did not start: {line!r}")
        self.port, self.ca = int(m.group(1)), m.group(2)

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=30)


def find_in_dump(tree, name):
    """Every element of a dump tree named name, depth first."""
    found = []

    def walk(node):
        if node.get("name") == name:
            found.append(node)
        for child in node.get("children", []):
            walk(child)

    walk(tree)
    return found


def texts_below(node):
    """The non-empty texts of an element's descendants."""
    out = []
    for child in node.get("children", []):
        if child.get("text"):
            out.append(child["text"])
        out.extend(texts_below(child))
    return out
