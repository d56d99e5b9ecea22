#!/usr/bin/env python3
"""The browser page in headless Chromium, opened from the file system.

Pages chosen through the file input must give the document that the same code makes
natively, as the qkpage tool does (web_native_document), for the same file (timings
aside), the layers must change what the canvas shows, a damaged file must show its error
and leave the page working, and nothing may be logged as an error.

  browser_test.py --site DIR --native WEB_NATIVE_DOCUMENT --chromium PATH --chromedriver PATH
                  --corpus DIR --work DIR [--screenshot PNG]

Exits 77 (skipped) when the corpus is absent.
"""

import argparse
import base64
import functools
import http.server
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains

ARGS = None
SKIPPED = 77
CORPUS_PAGES = ["twocol-300dpi.pbm", "table-ruled-300dpi.pbm"]
WAIT_SECONDS = 60


def read_pbm(path):
    """The width, height and packed rows (1 = black) of a raw PBM file."""
    with open(path, "rb") as file:
        data = file.read()
    fields, at = [], 0
    while len(fields) < 3:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    assert fields[0] == b"P4", path + " is not a raw PBM"
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:at + 1 + (width + 7) // 8 * height]


def png_bytes(width, height, depth, rows):
    """A grey PNG of `depth` bits a pixel from its packed rows, without filtering."""
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, 0, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def pbm_to_png(pbm, png):
    """The PBM page as a 1-bit grey PNG (PNG's 0 is black, PBM's 1)."""
    width, height, bits = read_pbm(pbm)
    stride = (width + 7) // 8
    inverted = bytes(255 - b for b in bits)
    rows = [inverted[y * stride:(y + 1) * stride] for y in range(height)]
    with open(png, "wb") as file:
        file.write(png_bytes(width, height, 1, rows))


def grey_page_png(png):
    """A small 8-bit grey page whose ink gets lighter to the right, so that the threshold
    decides which strokes are ink."""
    width, height = 360, 160
    rows = []
    for y in range(height):
        row = bytearray([236]) * width
        for x in range(width):
            in_letter = (x % 12) < 7 and 20 <= x < 340 and ((y - 20) % 30) < 16 and 20 <= y < 140
            ring = 10 <= x % 12 < 11 and ((y - 20) % 30) in (4, 5)
            if in_letter or ring:
                row[x] = 20 + (x * 160) // width
        rows.append(bytes(row))
    with open(png, "wb") as file:
        file.write(png_bytes(width, height, 8, rows))


def without_timings(document):
    return {key: value for key, value in document.items() if key != "timings_ms"}


class BrowserPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = ARGS.work
        shutil.rmtree(cls.work, ignore_errors=True)
        os.makedirs(cls.work)
        for name in CORPUS_PAGES:
            pbm_to_png(os.path.join(ARGS.corpus, name), cls.path(name.replace(".pbm", ".png")))
            shutil.copy(os.path.join(ARGS.corpus, name), cls.path(name))
        grey_page_png(cls.path("grey.png"))

        options = webdriver.ChromeOptions()
        options.binary_location = ARGS.chromium
        profile = tempfile.mkdtemp(dir=cls.work)
        for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--window-size=1440,900", "--user-data-dir=" + profile]:
            options.add_argument(flag)
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium will not start as root without it
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        cls.driver = webdriver.Chrome(service=Service(ARGS.chromedriver), options=options)
        cls.page_url = "file://" + os.path.join(os.path.abspath(ARGS.site), "index.html")
        cls.driver.get(cls.page_url)
        cls.wait_for_status("ready")

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()

    def tearDown(self):
        errors = [entry["message"] for entry in self.driver.get_log("browser")
                  if entry["level"] == "SEVERE"]
        self.assertEqual(errors, [], "errors on the browser's console")

    @classmethod
    def path(cls, name):
        return os.path.join(cls.work, name)

    @classmethod
    def status(cls):
        return cls.driver.find_element("id", "status").text

    @classmethod
    def wait_for_status(cls, start):
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            text = cls.status()
            if text.startswith(start):
                return text
            time.sleep(0.05)
        raise AssertionError("the status never began with %r: %r" % (start, cls.status()))

    def open_page(self, name):
        """Chooses the file `name` of the work folder; its document, once done."""
        self.driver.find_element("id", "file-input").send_keys(self.path(name))
        self.wait_for_status("done: " + name)
        return json.loads(self.driver.execute_script("return JSON.stringify(window.qkResult)"))

    def native_document(self, name, *options):
        out = self.path(name + ".json")
        subprocess.run([ARGS.native, *options, name, out], cwd=self.work, check=True)
        with open(out) as file:
            return json.load(file)

    def canvas(self):
        """What the canvas shows once the next frame is drawn, as a PNG data URL."""
        return self.driver.execute_async_script(
            "const done = arguments[0];"
            "requestAnimationFrame(() => requestAnimationFrame(() =>"
            " done(document.getElementById('page-canvas').toDataURL())));")

    def test_corpus_pages_give_the_native_document(self):
        for name in CORPUS_PAGES:
            png = name.replace(".pbm", ".png")
            with self.subTest(page=png):
                found = self.open_page(png)
                expected = self.native_document(png)
                self.assertEqual(found["components"]["boxes"], expected["components"]["boxes"])
                self.assertEqual(found["lines"], expected["lines"])
                self.assertEqual(without_timings(found), without_timings(expected))
                self.assertEqual(list(found["timings_ms"]), list(expected["timings_ms"]))

    def test_a_turned_jpeg_stands_as_the_native_reader_turns_it(self):
        try:
            from PIL import Image
        except ImportError:
            self.skipTest("PIL (Debian: python3-pil) writes the JPEG")
        # Two grey levels only, so that the two JPEG decoders give the same ink.
        stored = Image.open(self.path("grey.png")).convert("L").point(lambda v: 20 if v < 230 else 236)
        exif = Image.Exif()
        exif[0x0112] = 6  # to be turned clockwise
        stored.save(self.path("turned.jpg"), "JPEG", quality=95, subsampling=0, exif=exif)
        found = self.open_page("turned.jpg")
        expected = self.native_document("turned.jpg")
        self.assertEqual((found["page"]["width"], found["page"]["height"]), (stored.height, stored.width))
        self.assertEqual(found["page"]["width"], expected["page"]["width"])
        self.assertEqual(found["page"]["height"], expected["page"]["height"])
        self.assertEqual(found["lines"], expected["lines"])

    def test_a_grey_page_follows_the_threshold_slider(self):
        found = self.open_page("grey.png")
        self.assertEqual(without_timings(found), without_timings(self.native_document("grey.png")))
        self.assertEqual(found["source"]["binarisation"], "otsu")
        for threshold in [60, 140]:
            with self.subTest(threshold=threshold):
                self.driver.execute_script(
                    "const slider = document.getElementById('threshold');"
                    "slider.value = arguments[0];"
                    "slider.dispatchEvent(new Event('input'));", threshold)
                deadline = time.monotonic() + WAIT_SECONDS
                while time.monotonic() < deadline:
                    found = self.driver.execute_script("return window.qkResult")
                    if found["source"]["threshold"] == threshold and self.status().startswith("done"):
                        break
                    time.sleep(0.05)
                expected = self.native_document("grey.png", "--threshold", str(threshold))
                self.assertEqual(without_timings(found), without_timings(expected))
        self.assertNotEqual(found["components"]["count"], 0)

    def test_each_layer_changes_the_canvas(self):
        self.open_page("table-ruled-300dpi.pbm")
        layers = [box.get_attribute("id") for box in
                  self.driver.find_elements("css selector", "#layers input[type=checkbox]")]
        for layer in ["layer-components", "layer-characters", "layer-lines", "layer-rules",
                      "layer-holes"]:
            self.assertIn(layer, layers)
        for layer in layers:
            with self.subTest(layer=layer):
                before = self.canvas()
                self.driver.find_element("id", layer).click()
                switched = self.canvas()
                self.driver.find_element("id", layer).click()
                self.assertNotEqual(switched, before)
                self.assertEqual(self.canvas(), before)

    def test_damaged_files_show_their_error_and_the_page_goes_on(self):
        png = self.path(CORPUS_PAGES[1].replace(".pbm", ".png"))
        with open(png, "rb") as file:
            data = file.read()
        with open(self.path(CORPUS_PAGES[1]), "rb") as file:
            pbm = file.read()
        damaged = [("cut.png", data[:len(data) // 2], "truncated"),
                   ("cut.pbm", pbm[:len(pbm) // 2], "truncated"),
                   ("words.png", b"not a picture at all", "not an image"),
                   ("page.tif", b"II*\0" + b"\0" * 60, "TIFF is not read in the browser")]
        good = self.open_page("grey.png")
        for name, content, message in damaged:
            with self.subTest(file=name):
                with open(self.path(name), "wb") as file:
                    file.write(content)
                self.driver.find_element("id", "file-input").send_keys(self.path(name))
                status = self.wait_for_status("error: ")
                self.assertIn(name, status)
                self.assertIn(message, status)
                self.assertEqual(without_timings(self.open_page("grey.png")), without_timings(good))

    def test_a_file_of_two_pages_dropped_on_the_page(self):
        name = "two.pbm"
        with open(self.path(name), "wb") as out:
            for page in CORPUS_PAGES:
                with open(self.path(page), "rb") as file:
                    out.write(file.read())
        with open(self.path(name), "rb") as file:
            content = base64.b64encode(file.read()).decode()
        self.driver.execute_script(
            "const bytes = Uint8Array.from(atob(arguments[1]), (c) => c.charCodeAt(0));"
            "const transfer = new DataTransfer();"
            "transfer.items.add(new File([bytes], arguments[0]));"
            "document.querySelector('.panel').dispatchEvent(new DragEvent('drop',"
            " {dataTransfer: transfer, bubbles: true, cancelable: true}));", name, content)
        self.wait_for_status("done: " + name)
        expected = self.native_document(name)
        self.assertEqual(expected["page_count"], 2)
        for index in range(2):
            with self.subTest(page=index + 1):
                if index:
                    self.driver.execute_script(
                        "window.qkResult = null;"
                        "const select = document.getElementById('page-select');"
                        "select.value = arguments[0];"
                        "select.dispatchEvent(new Event('change'));", str(index))
                    self.wait_for_result()
                found = json.loads(self.driver.execute_script("return JSON.stringify(window.qkResult)"))
                self.assertEqual(found.pop("schema_version"), expected["schema_version"])
                self.assertEqual(found.pop("file"), name)
                page = dict(expected["pages"][index])
                self.assertEqual(page.pop("index"), index + 1)
                self.assertEqual(without_timings(found), without_timings(page))

    def wait_for_result(self):
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            if self.driver.execute_script("return window.qkResult !== null") and \
                    self.status().startswith("done"):
                return
            time.sleep(0.05)
        raise AssertionError("no new document: " + self.status())

    def test_the_page_served_over_http_works_the_same(self):
        class Quiet(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass
        server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(Quiet, directory=os.path.abspath(ARGS.site)))
        thread = threading.Thread(target=server.serve_forever, daemon=True)
        thread.start()
        try:
            self.driver.get("http://127.0.0.1:%d/index.html" % server.server_address[1])
            self.wait_for_status("ready")
            found = self.open_page(CORPUS_PAGES[0])
            self.assertEqual(without_timings(found), without_timings(self.native_document(CORPUS_PAGES[0])))
        finally:
            self.driver.get(self.page_url)
            self.wait_for_status("ready")
            server.shutdown()
            server.server_close()
            thread.join()

    def point_at(self, box, click=False):
        """Moves the pointer to the middle of a page box (and clicks); its page position."""
        x, y = self.driver.execute_script(
            "const box = arguments[0], view = window.qkView;"
            "const rect = document.getElementById('page-canvas').getBoundingClientRect();"
            "return [rect.left + view.offsetX + view.scale * (box[0] + box[2]) / 2,"
            "        rect.top + view.offsetY + view.scale * (box[1] + box[3]) / 2];", box)
        canvas = self.driver.find_element("id", "page-canvas")
        rect = canvas.rect
        actions = ActionChains(self.driver).move_to_element_with_offset(
            canvas, x - rect["x"] - rect["width"] / 2, y - rect["y"] - rect["height"] / 2)
        (actions.click() if click else actions).perform()
        return x, y

    def test_pointing_at_a_component_shows_its_box_and_pixels(self):
        document = self.open_page("twocol-300dpi.pbm")
        components = document["components"]["boxes"]
        # The component of the largest short side, so that a few screen pixels hit it;
        # shown is the smallest of the boxes at the pointer.
        target = max(components, key=lambda c: min(c["box"][2] - c["box"][0], c["box"][3] - c["box"][1]))
        x = (target["box"][0] + target["box"][2]) / 2
        y = (target["box"][1] + target["box"][3]) / 2
        under = [c for c in components if c["box"][0] <= x < c["box"][2] and c["box"][1] <= y < c["box"][3]]
        shown = min(under, key=lambda c: (c["box"][2] - c["box"][0]) * (c["box"][3] - c["box"][1]))
        self.point_at(target["box"])
        info = self.driver.find_element("id", "hover-info").text
        self.assertIn("[%d, %d, %d, %d]" % tuple(shown["box"]), info)
        self.assertIn("{:,} pixels".format(shown["pixels"]), info)
        self.assertTrue(self.driver.find_element("id", "tooltip").is_displayed())

    def test_documents_with_more_or_fewer_fields_are_drawn(self):
        # Later schema versions add blocks (and more); a document may lack any list.
        document = self.open_page("twocol-300dpi.pbm")
        before = self.canvas()
        layers = self.driver.execute_script(
            "const doc = Object.assign({}, window.qkResult, {schema_version: 2,"
            " blocks: [{box: [200, 250, 1300, 3000]}, [1350, 250, 2350, 3000]], skew_degrees: 0.1});"
            "window.qkView.setDocument(doc);"
            "return window.qkView.availableLayers().map((layer) => layer.id);")
        self.assertIn("blocks", layers)
        self.assertNotEqual(self.canvas(), before)
        layers = self.driver.execute_script(
            "window.qkView.setDocument({page: window.qkResult.page, components: {count: 0}});"
            "return window.qkView.availableLayers().map((layer) => layer.id);")
        self.assertEqual(layers, [])
        self.canvas()
        self.driver.execute_script("window.qkView.setDocument(window.qkResult)")
        self.assertEqual(self.canvas(), before)
        self.assertTrue(document["lines"])

    def test_clicking_a_line_lists_its_characters(self):
        document = self.open_page("twocol-300dpi.pbm")
        line = document["lines"][5]
        x, y = self.point_at(line["box"], click=True)
        items = self.driver.find_elements("css selector", "#characters li")
        self.assertEqual(len(items), len(line["characters"]))
        self.assertTrue(items[0].text.startswith("[%d, %d, %d, %d]" % tuple(line["characters"][0])))
        if ARGS.screenshot:
            # The README's picture: the chosen line at about half size, the page's
            # figures and the line's characters in the panel.
            self.driver.set_window_size(1440, 1040)
            self.canvas()
            self.driver.execute_script(
                "const view = window.qkView, rect = view.canvas.getBoundingClientRect();"
                "view.zoomAt(0.5 / view.scale, arguments[0] - rect.left, arguments[1] - rect.top);"
                "view.offsetX += rect.width * 0.45 - (arguments[0] - rect.left);"
                "view.offsetY += rect.height * 0.3 - (arguments[1] - rect.top);"
                "view.draw();", x, y)
            self.canvas()
            self.driver.save_screenshot(ARGS.screenshot)


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ["site", "native", "chromium", "chromedriver", "corpus", "work"]:
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--screenshot", help="save the page with a line chosen to this PNG")
    ARGS, rest = parser.parse_known_args()
    ARGS.native = os.path.abspath(ARGS.native)
    ARGS.work = os.path.abspath(ARGS.work)
    if ARGS.screenshot:
        ARGS.screenshot = os.path.abspath(ARGS.screenshot)
    if not all(os.path.exists(os.path.join(ARGS.corpus, name)) for name in CORPUS_PAGES):
        print("skipped: the corpus pages are not in " + ARGS.corpus)
        return SKIPPED
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
