#!/usr/bin/env python3
"""The browser page's figures: its analysis against the native one, how soon it is ready,
and how large its module is. A benchmark, not a test: it prints tables and asserts nothing.

  web_bench.py --build BUILD [--corpus DIR] [--rounds N] [--chromium PATH --chromedriver PATH]

BUILD is a build tree configured with the browser page and the page tool (QK_BUILD_WEB).
For each corpus page: the fastest of N analyses by the native tool (one thread, a batch
of the same file, so the heap is warm after the first), by the module under node, and
by the page's worker in headless Chromium, each as the analysis times itself
(timings_ms.total: reading the file and writing the JSON left out). Then the time from
opening index.html until its module is ready, the fastest of N fresh loads, and the
module's size as built, gzip'd and (when the brotli module is there) brotli'd.
"""

import argparse
import glob
import gzip
import json
import os
import shutil
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def native_ms(tool, page, rounds, work):
    """The fastest analysis of `page` by the tool in one batch of `rounds` copies."""
    folder = tempfile.mkdtemp(dir=work)
    inputs = []
    for i in range(rounds):
        copy = os.path.join(folder, "copy%d.pbm" % i)
        os.symlink(os.path.abspath(page), copy)
        inputs.append(copy)
    out = os.path.join(folder, "out")
    subprocess.run([tool, "--timings", "--jobs", "1", "--quiet", "--out-dir", out] + inputs,
                   check=True, stdout=subprocess.DEVNULL)
    times = []
    for result in glob.glob(os.path.join(out, "*.json")):
        with open(result) as file:
            times.append(json.load(file)["timings_ms"]["total"])
    return min(times)


def node_ms(module, pages, rounds):
    lines = subprocess.run(["node", os.path.join(HERE, "analysis_bench.js"), module, str(rounds)] + pages,
                           check=True, capture_output=True, text=True).stdout.splitlines()
    return {entry["file"]: entry for entry in map(json.loads, lines)}


def browser(args, site, pages, rounds, work):
    """Chromium's analysis of each page and the page's load time, or None without selenium."""
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError:
        return None
    options = webdriver.ChromeOptions()
    options.binary_location = args.chromium
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--window-size=1440,900",
                 "--user-data-dir=" + tempfile.mkdtemp(dir=work)]:
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium will not start as root without it
    driver = webdriver.Chrome(service=Service(args.chromedriver), options=options)
    url = "file://" + os.path.join(site, "index.html")

    def wait(condition):
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            value = driver.execute_script(condition)
            if value:
                return value
            time.sleep(0.01)
        raise RuntimeError("timed out: " + condition)

    try:
        ready = []
        for _ in range(rounds):
            driver.get(url)
            ready.append(wait("return window.qkReadyMs"))
        analysis = {}
        for page in pages:
            best = float("inf")
            for _ in range(rounds):
                driver.execute_script("window.qkResult = null")
                driver.find_element("id", "file-input").send_keys(os.path.abspath(page))
                best = min(best, wait("return window.qkResult && window.qkResult.timings_ms.total"))
            analysis[os.path.basename(page)] = best
        return {"ready_ms": min(ready), "analysis": analysis}
    finally:
        driver.quit()


def sizes(path):
    with open(path, "rb") as file:
        data = file.read()
    found = {"as built": len(data), "gzip -9": len(gzip.compress(data, 9))}
    try:
        import brotli
        found["brotli"] = len(brotli.compress(data))
    except ImportError:
        pass
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--corpus", default=os.path.join(HERE, "..", "..", "..", "shared", "corpus"))
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    parser.add_argument("--chromedriver", default=shutil.which("chromedriver") or "chromedriver")
    args = parser.parse_args()
    site = os.path.abspath(os.path.join(args.build, "web", "site"))
    module = os.path.join(site, "qktoolbox.js")
    tool = os.path.abspath(os.path.join(args.build, "tools", "qkpage", "qkpage"))
    pages = sorted(glob.glob(os.path.join(args.corpus, "*.pbm")))
    work = tempfile.mkdtemp(prefix="qk-web-bench-")
    try:
        node = node_ms(module, pages, args.rounds)
        chromium = browser(args, site, pages, args.rounds, work)
        print("| page | native ms | node ms | × native | Chromium ms | × native |")
        print("|---|---|---|---|---|---|")
        for page in pages:
            name = os.path.basename(page)
            native = native_ms(tool, page, args.rounds, work)
            wasm = node[name]["analysis_ms"]
            row = "| %s | %.1f | %.1f | %.2f |" % (name, native, wasm, wasm / native)
            if chromium:
                browser_ms = chromium["analysis"][name]
                row += " %.1f | %.2f |" % (browser_ms, browser_ms / native)
            else:
                row += " | |"
            print(row)
        print()
        if chromium:
            print("page ready (module loaded in its worker) after %.0f ms from opening index.html"
                  % chromium["ready_ms"])
        for name, size in sizes(module).items():
            print("qktoolbox.js %s: %d bytes (%.0f KiB)" % (name, size, size / 1024))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
