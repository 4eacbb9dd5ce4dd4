#!/usr/bin/python3
"""Crash campaign: scripted sessions of the real game, each killed with SIGKILL at a random moment of
one phase (boot, typing, saving, day change, token refresh), all on one data folder. After every kill
the next session's boot must show again every word whose acceptance had been announced, and every file
of the data folder must still load. Prints the counts; exits 1 when a word was lost, a file was
unreadable or a boot after a kill did not complete.

    crash_campaign.py --tessary build/App/tessary [--sessions 50] [--seed N] [--keep DIR]
"""

import argparse
import datetime as dt
import json
import os
import random
import shutil
import sqlite3
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tessary_driver import (Driver, GameGone, Killed, boot_through_first_start, embeds_backend,  # noqa: E402
                            find_in_dump, found_words, iso, texts_below)

# Words of the seeded puzzles (centre a; t p n l e c around it) for builds without the embedded backend.
SEED_OUTER = ["t", "p", "n", "l", "e", "c"]
SEED_WORDS = ["plan", "plant", "planet", "placent", "clap", "pant", "tape", "lane", "capelet", "tentacle",
              "placenta", "panel", "plate", "petal", "leap", "pale", "peal", "plea", "cape", "pace", "lace",
              "neat", "ante", "latent", "talent", "planetal", "palate", "decal"]
SEED_WORDS = [w for w in SEED_WORDS if set(w) <= set("a" + "".join(SEED_OUTER)) and "a" in w]

# Popups that a resume or a new day lays over the letter keys, and how they close.
POPUP_CLOSERS = ["ContinueButton", "Close", "CloseButton"]
BOOT_SECONDS = 90  # game time a boot may take, retries included

# First guesses of how long each phase takes in real time; replaced by what the campaign measures.
INITIAL_ESTIMATES = {"boot": 0.5, "typing": 0.05, "saving": 0.01, "day change": 0.2, "token refresh": 0.2}


def game_day(moment):
    return (moment - dt.timedelta(hours=5)).strftime("%Y-%m-%d")


def seed_days(data, first, days):
    """Selections and puzzles for the campaign's days, so a build without a backend can play them."""
    os.makedirs(f"{data}/selection-cache", exist_ok=True)
    os.makedirs(f"{data}/puzzle-cache", exist_ok=True)
    for i in range(days):
        day = game_day(first + dt.timedelta(days=i))
        pid = f"crash-{day}"
        with open(f"{data}/selection-cache/{day}.json", "w") as f:
            json.dump({"Date": day, "PuzzleId": pid}, f, separators=(",", ":"))
        with open(f"{data}/puzzle-cache/{pid}.json", "w") as f:
            json.dump({"Id": pid, "CenterLetter": "a", "OuterLetters": SEED_OUTER, "ValidWords": SEED_WORDS}, f,
                      separators=(",", ":"))


def current_puzzle(data, moment):
    """(id, valid words) of the day's puzzle as the game cached it, or (None, [])."""
    try:
        with open(f"{data}/selection-cache/{game_day(moment)}.json") as f:
            pid = json.load(f)["PuzzleId"]
        with open(f"{data}/puzzle-cache/{pid}.json") as f:
            return pid, json.load(f)["ValidWords"]
    except (OSError, ValueError, KeyError):
        return None, []


# --- what "still loads" means for each kind of file ---------------------------------------------------

def check_file(path):
    """None if the file loads as what it is, else why not."""
    name = os.path.basename(path)
    if name.endswith(("-wal", "-shm", "-journal")):
        return None  # parts of a database, checked with it (and gone once it is opened)
    try:
        with open(path, "rb") as f:
            head = f.read(16)
        if head.startswith(b"SQLite format 3\0"):
            con = sqlite3.connect(path)
            try:
                result = con.execute("PRAGMA integrity_check").fetchone()[0]
                con.execute("SELECT count(*) FROM sqlite_master").fetchone()
            finally:
                con.close()
            return None if result == "ok" else f"integrity check: {result}"
        with open(path, "rb") as f:
            data = f.read()
        text = data.decode("utf-8")
        if name.endswith(".json"):
            value = json.loads(text)
            parent = os.path.basename(os.path.dirname(path))
            if parent == "found-words" and not (isinstance(value, list) and all(isinstance(w, str) for w in value)):
                return "not an array of strings"
            if parent in ("selection-cache", "puzzle-cache") and not isinstance(value, dict):
                return "not a record"
            return None
        if name.endswith(".pem"):
            return None if "-----BEGIN" in text and "-----END" in text else "not a whole PEM file"
        stripped = text.strip()
        if stripped.startswith(("{", "[")):
            json.loads(stripped)
        return None
    except (OSError, UnicodeDecodeError, ValueError, sqlite3.Error) as e:
        return f"{type(e).__name__}: {e}"


def check_data_folder(data):
    """(files checked, {path: why unreadable}, leftover temporaries)."""
    checked, bad, temps = 0, {}, []
    for root, _, files in os.walk(data):
        for name in files:
            path = os.path.join(root, name)
            if ".tmp-" in name:
                temps.append(os.path.relpath(path, data))  # an interrupted replacement; nobody reads it
                continue
            checked += 1
            why = check_file(path)
            if why:
                bad[os.path.relpath(path, data)] = why
    return checked, bad, temps


# --- one session ---------------------------------------------------------------------------------------

class Campaign:
    def __init__(self, args):
        self.args = args
        self.rng = random.Random(args.seed)
        self.root = args.keep or tempfile.mkdtemp(prefix="tessary-crash-")
        self.data = os.path.join(self.root, "data")
        os.makedirs(self.data, exist_ok=True)
        self.embedded = embeds_backend(args.tessary)
        today = dt.datetime.now(dt.timezone.utc).replace(tzinfo=None)
        self.clock = today.replace(hour=6, minute=0, second=0, microsecond=0)
        if not self.embedded:
            seed_days(self.data, self.clock, args.sessions + 2)
        self.phases = ["boot", "saving", "day change"]
        if self.embedded:
            self.phases.append("token refresh")
        self.estimates = dict(INITIAL_ESTIMATES)
        self.announced = {}      # puzzle id -> words whose acceptance the game announced
        self.kills = {}          # phase -> [inside, after]
        self.words_lost = []     # (session, puzzle id, word)
        self.unreadable = {}     # path -> why (first seen)
        self.failed_boots = []   # (session, why)
        self.temporaries = set()
        self.ui = None           # True: letter keys and enter on screen; False: the driver's submit

    def log(self, text):
        if self.args.verbose:
            print(text, flush=True)

    def measure(self, phase, seconds):
        # The last time it took: the next kill falls somewhere inside a phase of that length.
        self.estimates[phase] = seconds

    def arm(self, drv, phase):
        drv.kill_at = time.monotonic() + self.rng.uniform(0, self.estimates[phase])

    def run(self):
        for n in range(1, self.args.sessions + 1):
            phase = self.phases[(n - 1) % len(self.phases)] if n <= len(self.phases) else self.rng.choice(self.phases)
            if phase == "typing" and not self.ui:
                phase = "saving"
            self.session(n, phase)
        # The last kill is checked by one more boot, which is not killed.
        self.session(self.args.sessions + 1, None)
        checked, bad, temps = check_data_folder(self.data)
        for path, why in bad.items():
            self.unreadable.setdefault(path, why)
        self.temporaries.update(temps)
        return self.report(checked)

    def session(self, n, phase):
        drv = Driver(self.args.tessary, self.data, os.path.join(self.root, f"game-{n}.log"))
        start_clock = self.clock
        try:
            if phase == "boot":
                self.arm(drv, phase)
            drv.send(f"clock {iso(self.clock)}")
            began = time.monotonic()
            if not self.boot(drv, n):
                drv.kill_at = None
                drv.kill()
                return
            self.measure("boot", time.monotonic() - began)
            drv.kill_at = None
            self.check_restart(drv, n)
            if phase is None:
                drv.quit()
                return
            self.play(drv, n, phase)
            # The phase ended before its moment came: the kill falls right after it.
            drv.kill()
            self.count_kill(phase, inside=False)
        except Killed:
            self.count_kill(phase, inside=True)
        except (GameGone, TimeoutError) as e:
            self.failed_boots.append((n, str(e)))
            drv.kill_at = None
            drv.kill()
        finally:
            # Whatever the session did to the clock, the next one starts later still.
            self.clock = max(self.clock, start_clock) + dt.timedelta(minutes=2)
            checked, bad, temps = check_data_folder(self.data)
            for path, why in bad.items():
                self.unreadable.setdefault(path, why)
            self.temporaries.update(temps)
        self.log(f"session {n}: killed in {phase}")

    def count_kill(self, phase, inside):
        counts = self.kills.setdefault(phase, [0, 0])
        counts[0 if inside else 1] += 1

    def boot(self, drv, n):
        """Runs frames until the boot completes, going through the first start; False if it never does."""
        if not boot_through_first_start(drv, BOOT_SECONDS):
            self.failed_boots.append((n, f"no \"boot completed\" within {BOOT_SECONDS} s of game time"))
            return False
        if self.ui is None:
            self.ui = drv.send("wait EnterButton 1").get("ok", False)
            if self.ui and "typing" not in self.phases:
                self.phases.insert(1, "typing")
        return True

    def check_restart(self, drv, n):
        pid, _ = current_puzzle(self.data, self.clock)
        shown = set(found_words(drv.lines))
        if self.ui:
            self.close_popups(drv)
            shown &= self.found_on_screen(drv)
        for word in sorted(self.announced.get(pid, set()) - shown):
            self.words_lost.append((n, pid, word))
        # Earlier days' words stay in their files.
        for other, words in self.announced.items():
            if other == pid:
                continue
            try:
                with open(f"{self.data}/found-words/{other}.json") as f:
                    kept = set(json.load(f))
            except (OSError, ValueError):
                kept = set()
            for word in sorted(words - kept):
                self.words_lost.append((n, other, word))
        # Each word counts once: a loss seen now is not counted again at the next restart.
        for _, p, w in self.words_lost:
            self.announced.get(p, set()).discard(w)

    @staticmethod
    def found_on_screen(drv):
        """The words of the found list (shown as "WORD (score)")."""
        found = find_in_dump(drv.send("dump")["tree"], "FoundContainer")
        return {t.split(" ")[0].lower() for t in texts_below(found[-1])} if found else set()

    def close_popups(self, drv):
        drv.send("advance 0.5")
        for _ in range(3):
            if not any(drv.send(f"tap {b}").get("ok") for b in POPUP_CLOSERS):
                break
            drv.send("advance 0.4")

    def next_word(self):
        pid, valid = current_puzzle(self.data, self.clock)
        left = [w for w in valid if w not in self.announced.get(pid, set())]
        return pid, (self.rng.choice(left) if left else None)

    def submit(self, drv, phase):
        """Submits one new word; the kill may fall while it is typed or saved."""
        pid, word = self.next_word()
        if word is None:
            return
        if self.ui:
            if phase == "typing":
                self.arm(drv, phase)
            began = time.monotonic()
            typed = drv.send(f"type {word}").get("ok")
            self.measure("typing", time.monotonic() - began)
            if not typed:
                drv.send("tap ClearButton")
                self.close_popups(drv)
                drv.send("tap ClearButton")
                drv.send(f"type {word}")
            if phase == "typing":
                drv.kill_at = None
                return
            if phase == "saving":
                self.arm(drv, phase)
            began = time.monotonic()
            answer = drv.send("tap EnterButton")
            self.measure("saving", time.monotonic() - began)
            if answer.get("ok") and word in self.found_on_screen(drv):
                self.announced.setdefault(pid, set()).add(word)
        else:
            if phase == "saving":
                self.arm(drv, phase)
            began = time.monotonic()
            answer = drv.send(f"submit {word}")
            self.measure("saving", time.monotonic() - began)
            if answer.get("accepted"):
                self.announced.setdefault(pid, set()).add(word)

    def play(self, drv, n, phase):
        for _ in range(self.rng.randint(0, 3)):
            self.submit(drv, None)
        if phase in ("typing", "saving"):
            self.submit(drv, phase)
        elif phase == "day change":
            # Just past 05:00 UTC of the next day; a resume notices the new day at once.
            nxt = (self.clock - dt.timedelta(hours=5)).date() + dt.timedelta(days=1)
            self.clock = dt.datetime.combine(nxt, dt.time(5, 0, 5))
            self.resume_at(drv, phase)
            if self.ui:
                self.close_popups(drv)
            self.submit(drv, None)
        elif phase == "token refresh":
            # Past the token's refresh moment (its lifetime less 300 s); a resume checks it at once.
            self.clock += dt.timedelta(seconds=3400)
            self.resume_at(drv, phase)
            self.submit(drv, None)

    def resume_at(self, drv, phase):
        """Sets the game's clock to self.clock while paused, then resumes it (the moment the phase's
        work starts, so the kill is armed just before) and lets two seconds of game time pass."""
        drv.send(f"clock {iso(self.clock)}")
        drv.send("pause")
        self.arm(drv, phase)
        began = time.monotonic()
        drv.send("resume")
        drv.send("advance 2")
        self.measure(phase, time.monotonic() - began)

    def report(self, checked):
        kills = sum(a + b for a, b in self.kills.values())
        print(f"crash campaign: {self.args.sessions} sessions, {kills} kills, data folder {self.data}")
        print("kills by phase (during / just after):")
        for phase in ["boot", "typing", "saving", "day change", "token refresh"]:
            if phase in self.kills:
                inside, after = self.kills[phase]
                print(f"  {phase:14} {inside:3} / {after}")
        announced = sum(len(w) for w in self.announced.values()) + len(self.words_lost)
        print(f"words announced: {announced}; words lost: {len(self.words_lost)}")
        for n, pid, word in self.words_lost:
            print(f"  lost after session {n - 1}'s kill: {word} ({pid})")
        print(f"files checked at the end: {checked}; files unreadable (over all checks): {len(self.unreadable)}")
        for path, why in sorted(self.unreadable.items()):
            print(f"  {path}: {why}")
        print(f"boots that did not complete: {len(self.failed_boots)}")
        for n, why in self.failed_boots:
            print(f"  session {n}: {why}")
        print(f"leftover temporary files of interrupted saves: {len(self.temporaries)}")
        ok = not self.words_lost and not self.unreadable and not self.failed_boots
        if ok and not self.args.keep:
            shutil.rmtree(self.root, ignore_errors=True)
        elif not ok:
            print(f"kept for inspection: {self.root}")
        return 0 if ok else 1


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--tessary", required=True, help="the tessary executable")
    p.add_argument("--sessions", type=int, default=50)
    p.add_argument("--seed", type=int, default=int(time.time()), help="random seed (printed)")
    p.add_argument("--keep", help="use and keep this folder")
    p.add_argument("--verbose", action="store_true")
    args = p.parse_args()
    print(f"random seed {args.seed}")
    sys.exit(Campaign(args).run())


if __name__ == "__main__":
    main()
