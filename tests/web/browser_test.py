#!/usr/bin/python3
"""The browser build in a real headless Chromium, served by `tessary-server serve --web`: the first start
answered through window.tessaryDriver, a word typed on the keyboard, a reload, and the word kept with
the welcome-back count right. Exits 77 (skipped) with the reason when Chromium, its driver, Selenium or the
browser build is missing. Also measures page load to the terms popup and to the main screen (--bench N).

usage: browser_test.py SERVER_BINARY WEB_DIR [--screenshot PNG] [--bench RUNS]"""

import argparse
import base64
import datetime
import hashlib
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SKIP = 77


def skip(reason):
    print(f"SKIPPED: {reason}")
    sys.exit(SKIP)


class Backend:
    """tessary-server serve --web on a free loopback port."""

    def __init__(self, binary, web_dir, folder):
        self.log = open(os.path.join(folder, "server.log"), "ab")
        self.proc = subprocess.Popen(
            [binary, "serve", "--port", "0", "--data", os.path.join(folder, "backend"), "--web", web_dir],
            stdout=subprocess.PIPE, stderr=self.log, text=True)
        line = self.proc.stdout.readline()
        if not line.startswith("listening on "):
            self.stop()
            raise RuntimeError(f"tessary-server did not start: {line!r}")
        address, ca = line.split()[2], line.split("ca=")[1].strip()
        self.port = int(address.rsplit(":", 1)[1])
        self.server_cert = os.path.join(os.path.dirname(ca), "server.pem")

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def spki_hash(cert_path):
    """Chromium's --ignore-certificate-errors-spki-list form of the certificate's key: base64 of SHA-256."""
    der = subprocess.run(
        ["openssl", "x509", "-in", cert_path, "-pubkey", "-noout"], capture_output=True, check=True, text=True).stdout
    key = subprocess.run(["openssl", "pkey", "-pubin", "-outform", "der"], input=der.encode(),
                         capture_output=True, check=True).stdout
    return base64.b64encode(hashlib.sha256(key).digest()).decode()


def todays_words(server):
    """The valid words of the backend's game day (UTC - 5 h), from its own plan of the day."""
    day = (datetime.datetime.now(datetime.timezone.utc) - datetime.timedelta(hours=5)).date().isoformat()
    plan = subprocess.run([server, "plan", "--days", "1", "--from", day], capture_output=True, text=True,
                          check=True).stdout.splitlines()[0].split()
    return [w.lower() for w in plan[plan.index("max") + 2:]]


def todays_word(server):
    return next(w for w in todays_words(server) if 4 <= len(w) <= 6)


def open_browser(profile, spki):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for flag in ["--headless=new", "--window-size=430,932", f"--user-data-dir={profile}",
                 f"--ignore-certificate-errors-spki-list={spki}", "--disable-gpu", "--disable-dev-shm-usage"]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses to run as root with its sandbox
    browser = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)
    browser.set_script_timeout(120)
    return browser


def drive(browser, line):
    """One driver command in the page; its JSON answer."""
    return browser.execute_async_script(
        "const done = arguments[arguments.length - 1]; window.tessaryDriver(arguments[0]).then(done);", line)


def must(browser, line):
    answer = drive(browser, line)
    if not answer.get("ok"):
        log = drive(browser, "log").get("lines", [])
        raise AssertionError(f"{line}: {answer}\nthe game's log:\n" + "\n".join(l["text"] for l in log))
    return answer


def texts(node, out):
    if node.get("text"):
        out.append(node["text"])
    for child in node.get("children", []):
        texts(child, out)
    return out


def named(node, name):
    """The first node of the dump named name."""
    if node.get("name") == name:
        return node
    for child in node.get("children", []):
        found = named(child, name)
        if found:
            return found
    return None


def shows_found(tree, word):
    """Whether the found list shows word ("WORD (score)")."""
    return any(t == word.upper() or t.startswith(word.upper() + " (") for t in texts(tree, []))


def first_start(browser, url):
    """Opens the page and answers the terms and consent; seconds from navigation to the terms popup and to
    the main screen."""
    browser.get(url)
    must(browser, "wait ConfirmButton 60")
    terms = browser.execute_script("return performance.now() / 1000")
    must(browser, "tap ConfirmButton")
    must(browser, "wait ConsentAcceptAllButton 30")
    must(browser, "tap ConsentAcceptAllButton")
    must(browser, "wait ShuffleButton 60")
    main = browser.execute_script("return performance.now() / 1000")
    return terms, main


def play(server, web_dir, screenshot):
    word = todays_word(server)
    with tempfile.TemporaryDirectory(prefix="tessary-browser-") as folder:
        backend = Backend(server, web_dir, folder)
        browser = None
        try:
            browser = open_browser(os.path.join(folder, "profile"), spki_hash(backend.server_cert))
            url = f"https://play.tessary.localhost:{backend.port}/"
            terms, main = first_start(browser, url)
            print(f"terms popup {terms:.2f} s, main screen {main:.2f} s after navigation")
            # Typed on the keyboard as a player does: the browser's key events reach the game through SDL.
            from selenium.webdriver.common.action_chains import ActionChains
            from selenium.webdriver.common.keys import Keys
            ActionChains(browser).send_keys(word).perform()
            must(browser, "advance 0.2")
            typed = "".join(texts(named(must(browser, "dump")["tree"], "WordContainer"), []))
            if typed != word.upper():
                raise AssertionError(f"typed {word}, the page shows {typed!r}")
            ActionChains(browser).send_keys(Keys.ENTER).perform()
            # The word counts once IndexedDB holds it: wait for the count on the main screen.
            deadline = time.monotonic() + 20
            while not shows_found(must(browser, "dump")["tree"], word):
                if time.monotonic() > deadline:
                    raise AssertionError(f"{word} was not accepted: {must(browser, 'log')}")
                must(browser, "advance 0.2")

            browser.refresh()
            must(browser, "wait FoundWordCount 60")
            count = " ".join(texts(named(must(browser, "dump")["tree"], "FoundWordCount"), []))
            words = len(todays_words(server))
            if count != f"1 / {words}":
                raise AssertionError(f"welcome back counts: {count!r}, not 1 of {words}")
            if screenshot:
                os.makedirs(os.path.dirname(os.path.abspath(screenshot)), exist_ok=True)
                browser.save_screenshot(screenshot)
            must(browser, "tap ContinueButton")
            must(browser, "wait ShuffleButton 20")
            if not shows_found(must(browser, "dump")["tree"], word):
                raise AssertionError(f"{word} is not in the found list after the reload")
            print(f"kept across the reload: {word}; welcome back: 1 word")
        finally:
            if browser:
                browser.quit()
            backend.stop()


def bench(server, web_dir, runs):
    terms, main, returning = [], [], []
    with tempfile.TemporaryDirectory(prefix="tessary-browser-bench-") as folder:
        backend = Backend(server, web_dir, folder)
        try:
            for run in range(runs):
                browser = open_browser(os.path.join(folder, f"profile-{run}"), spki_hash(backend.server_cert))
                try:
                    t, m = first_start(browser, f"https://play.tessary.localhost:{backend.port}/")
                    terms.append(t)
                    main.append(m)
                    # The same player comes back: a reload, the data folder from IndexedDB.
                    browser.refresh()
                    must(browser, "wait ShuffleButton 60")
                    returning.append(browser.execute_script("return performance.now() / 1000"))
                finally:
                    browser.quit()
        finally:
            backend.stop()
    print(json.dumps({"runs": runs, "termsPopupSeconds": round(statistics.median(terms), 3),
                      "termsPopupRange": [round(min(terms), 3), round(max(terms), 3)],
                      "mainScreenSeconds": round(statistics.median(main), 3),
                      "mainScreenRange": [round(min(main), 3), round(max(main), 3)],
                      "returningMainScreenSeconds": round(statistics.median(returning), 3),
                      "returningMainScreenRange": [round(min(returning), 3), round(max(returning), 3)]}))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("server")
    parser.add_argument("web_dir")
    parser.add_argument("--screenshot")
    parser.add_argument("--bench", type=int)
    args = parser.parse_args()
    for program, package in [("chromium", "chromium"), ("chromedriver", "chromium-driver"), ("openssl", "openssl")]:
        if not shutil.which(program):
            skip(f"no {program} on this machine (Debian package {package}; scripts/install-deps brings it)")
    try:
        import selenium  # noqa: F401
    except ImportError:
        skip("no Selenium for Python (Debian package python3-selenium; scripts/install-deps brings it)")
    if not os.path.exists(os.path.join(args.web_dir, "index.html")):
        skip(f"no browser build in {args.web_dir} (make web builds it)")
    if args.bench:
        bench(args.server, args.web_dir, args.bench)
        return
    play(args.server, args.web_dir, args.screenshot)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
