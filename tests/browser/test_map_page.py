"""The map page of tilegrab-mappage in headless Chromium, over maps
directories fetched from the loopback map service: both editions' demo
area, a run of two scales with a tile gone, a track's run and a
polygon's.  The page must load with a clean console and ask for nothing
outside its directory, lay every image on the corners tilegrab-calibrate
gives, and turn what the pointer draws into a command line and a GeoJSON
file that tilegrab takes."""

import json
import os
import re
import shlex
import shutil
import subprocess
import tempfile
import unittest
import urllib.parse

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

import support  # tests/e2e: the map service, the editions' runs
import browser

DEMO_ARGS = ["-f", "Dd", "-la", "47", "-lo", "8", "-a", "40", "-sc", "300000", "-p"]
TRACK = """<?xml version="1.0"?>
<gpx version="1.1" creator="test"><trk><trkseg>
<trkpt lat="46.95" lon="7.80"/><trkpt lat="47.02" lon="7.95"/>
<trkpt lat="47.05" lon="8.15"/></trkseg></trk></gpx>
"""
POLYGON = {"type": "Polygon", "coordinates": [[[7.9, 46.95], [8.1, 46.95], [8.05, 47.08],
                                               [7.9, 46.95]]]}
# Where the page keeps the tiles' reduced copies.
REDUCED = "maps-page/reduced/"
# How far, in screen pixels, the page may place a corner from where it
# belongs.
PIXEL = 1.0


def tool(name):
    path = os.path.join(os.environ.get("TILEGRAB_TOOLS_DIR", ""), name)
    if not os.access(path, os.X_OK):
        raise RuntimeError("no %s in TILEGRAB_TOOLS_DIR: build the project's tools first" % name)
    return path


def run(command, cwd=None):
    return subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          stdin=subprocess.DEVNULL, timeout=support.RUN_TIMEOUT, text=True)


def calibrated_corners(maps_dir):
    """{image: (south, west, north, east)} as tilegrab-calibrate writes them."""
    done = run([tool("tilegrab-calibrate"), "--format", "geojson", maps_dir])
    if done.returncode != 0:
        raise RuntimeError("tilegrab-calibrate failed: " + done.stderr)
    with open(os.path.join(maps_dir, "maps.geojson"), encoding="utf-8") as f:
        features = json.load(f)["features"]
    corners = {}
    for feature in features:
        ring = feature["geometry"]["coordinates"][0]
        lons = [p[0] for p in ring]
        lats = [p[1] for p in ring]
        corners[feature["properties"]["image"]] = (min(lats), min(lons), max(lats), max(lons))
    return corners


class Directory:
    """A maps directory fetched for the tests, with its page written."""

    def __init__(self, name, edition, args, page_args=(), remove=None):
        self.name, self.edition, self.args = name, edition, list(args)
        self.page_args, self.remove = list(page_args), remove


class MapPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="tilegrab-browser-")
        try:
            cls.fetch_all()
            cls.browser = browser.Browser()
        except BaseException:
            shutil.rmtree(cls.work, True)
            raise

    @classmethod
    def tearDownClass(cls):
        try:
            cls.browser.close()
        finally:
            shutil.rmtree(cls.work, True)

    @classmethod
    def fetch_all(cls):
        work = cls.work
        track = os.path.join(work, "trip.gpx")
        polygon = os.path.join(work, "area.geojson")
        with open(track, "w", encoding="utf-8") as f:
            f.write(TRACK)
        with open(polygon, "w", encoding="utf-8") as f:
            json.dump(POLYGON, f)
        directories = [
            Directory("direct", "direct", DEMO_ARGS, ["--borders", "46.82,7.74,47.18,8.26"]),
            Directory("scrape", "scrape", DEMO_ARGS),
            # Two scales; one tile of the finer gone, to be marked.
            Directory("scales", "direct", ["-f", "Dd", "-la", "47", "-lo", "8", "-a", "20",
                                           "--scales", "100000,300000", "-p"], remove=1),
            Directory("track", "direct", ["--track", track, "--width", "2", "-sc", "100000",
                                          "-p"], ["--track", track]),
            Directory("polygon", "direct", ["--polygon", polygon, "-sc", "100000", "-p"],
                      ["--polygon", polygon]),
        ]
        tools = support.Tools(work)
        cls.dirs = {}
        with support.MapService(work, "--image-host", support.IMAGE_HOST) as service:
            for d in directories:
                fetched = support.run_tilegrab(d.edition, tools, service.proxy, work, d.args,
                                               maps_dir=d.name)
                if fetched.status != 0:
                    raise RuntimeError("tilegrab for %s: %s%s" % (d.name, fetched.stdout,
                                                                   fetched.stderr))
                d.path = fetched.maps_dir
                cls.dirs[d.name] = d
        for d in directories:
            d.corners = calibrated_corners(d.path)
            d.gone = set()
            if d.remove is not None:
                # The finest scale's first tile in the index.
                with open(os.path.join(d.path, "maps.txt"), encoding="ascii") as index:
                    entries = [line.split() for line in index]
                finest = min(int(e[2]) for e in entries)
                name = [e[1] for e in entries if int(e[2]) == finest][d.remove]
                os.remove(os.path.join(d.path, name))
                d.gone.add(name)
            written = run([tool("tilegrab-mappage")] + d.page_args + [d.path])
            if written.returncode != 0:
                raise RuntimeError("tilegrab-mappage for %s: %s" % (d.name, written.stderr))
            d.summary = written.stdout

    # ---- Helpers.

    def open(self, d):
        console, urls = self.browser.open(os.path.join(d.path, "maps.html"))
        return console, urls

    def placed(self):
        return self.browser.run("return tilegrabPage.placed()")

    def point_of(self, lat, lon):
        return self.browser.run(
            "var p = tilegrabPage.map.latLngToContainerPoint([arguments[0], arguments[1]]);"
            "return [p.x, p.y];", lat, lon)

    def latlng_of(self, x, y):
        return self.browser.run(
            "var ll = tilegrabPage.map.containerPointToLatLng([arguments[0], arguments[1]]);"
            "return [ll.lat, ll.lng];", x, y)

    def map_size(self):
        return self.browser.run("var s = tilegrabPage.map.getSize(); return [s.x, s.y];")

    def map_element(self):
        return self.browser.driver.find_element(By.ID, "map")

    def at(self, actions, x, y):
        """Moves the pointer to container point (x, y) of the map."""
        width, height = self.map_size()
        return actions.move_to_element_with_offset(self.map_element(), int(x - width // 2),
                                                   int(y - height // 2))

    def popup_text(self):
        found = self.browser.driver.find_elements(By.CSS_SELECTOR, ".leaflet-popup-content")
        return found[0].text if found else ""

    def screenshot(self, name):
        directory = os.environ.get("TILEGRAB_SCREENSHOT_DIR") or self.work
        path = os.path.join(directory, name)
        self.assertTrue(self.browser.driver.save_screenshot(path), path)
        return path

    def check_placed(self, d, everything):
        """Every image shown lies on its calibrated corners, to a pixel,
        and keeps its image's proportions (north up, not stretched)."""
        placed = self.placed()
        shown = {p["name"] for p in placed}
        if everything:
            self.assertEqual(shown, set(d.corners) - d.gone, d.name)
        self.assertTrue(placed, d.name)
        for p in placed:
            south, west, north, east = d.corners[p["name"]]
            left, top = self.point_of(north, west)
            right, bottom = self.point_of(south, east)
            for what, got, want in (("left", p["left"], left), ("top", p["top"], top),
                                    ("right", p["right"], right),
                                    ("bottom", p["bottom"], bottom)):
                self.assertLessEqual(abs(got - want), PIXEL,
                                     "%s %s: %s edge at %.2f, not %.2f" %
                                     (d.name, p["name"], what, got, want))
            width, height = p["right"] - p["left"], p["bottom"] - p["top"]
            self.assertGreater(height, 0)
            self.assertLessEqual(abs(width - height * p["naturalWidth"] / p["naturalHeight"]),
                                 PIXEL, "%s %s: %.1f x %.1f on the screen" %
                                 (d.name, p["name"], width, height))

    def run_tilegrab(self, command, cwd):
        """The page's command line, run with --list by the tree's tilegrab."""
        words = shlex.split(command)
        self.assertEqual(words[0], "tilegrab")
        return run(support.program("direct") + words[1:] + ["--list"], cwd=cwd)

    # ---- The tests.

    def test_loads_clean_asking_nothing_outside_its_directory(self):
        for d in self.dirs.values():
            with self.subTest(d.name):
                console, urls = self.open(d)
                self.assertEqual([e for e in console if e["level"] in ("SEVERE", "WARNING")],
                                 [], d.name)
                root = "file://" + urllib.parse.quote(os.path.realpath(d.path)) + "/"
                self.assertTrue(urls, d.name)
                outside = [u for u in urls
                           if not (u.startswith(root) or u.startswith("data:"))]
                self.assertEqual(outside, [], d.name)
                # Each tile whose PNG is there is asked for, itself or its
                # reduced copy; the gone one not.
                asked = {urllib.parse.unquote(u[len(root):]) for u in urls if u.startswith(root)}
                self.assertEqual({n for n in d.corners
                                  if n in asked or REDUCED + n in asked},
                                 set(d.corners) - d.gone)
                self.screenshot("map-page-loaded-%s.png" % d.name)

    def test_images_on_calibrated_corners_at_two_zoom_levels(self):
        for d in self.dirs.values():
            with self.subTest(d.name):
                self.open(d)
                self.check_placed(d, everything=True)
                # Closer in, on the middle of one tile.
                south, west, north, east = sorted(d.corners.items())[0][1]
                self.browser.run(
                    "var m = tilegrabPage.map;"
                    "m.setView([arguments[0], arguments[1]], m.getZoom() + 2, {animate: false});",
                    (south + north) / 2, (west + east) / 2)
                self.browser.wait_for_images()
                self.check_placed(d, everything=False)

    def test_reduced_copies_far_out_the_pngs_close_in(self):
        d = self.dirs["scales"]
        self.open(d)
        map_zoom = "tilegrabPage.map.setZoom(arguments[0], {animate: false});"
        zoom = self.browser.run("return tilegrabPage.map.getZoom();")
        for change, reduced in ((-2, True), (3, False)):
            self.browser.run(map_zoom, zoom + change)
            self.browser.wait_for_images()
            placed = self.placed()
            self.assertTrue(placed)
            for p in placed:
                self.assertEqual(p["image"],
                                 REDUCED + p["name"] if reduced else p["name"], change)
                size = (p["naturalWidth"], p["naturalHeight"])
                with open(os.path.join(d.path, p["image"]), "rb") as png:
                    head = png.read(24)
                self.assertEqual(size, (int.from_bytes(head[16:20], "big"),
                                        int.from_bytes(head[20:24], "big")))
            if reduced:
                self.check_placed(d, everything=False)

    def test_layers_per_scale_finest_on_top(self):
        d = self.dirs["scales"]
        self.open(d)
        labels = [e.text for e in self.browser.driver.find_elements(
            By.CSS_SELECTOR, ".leaflet-control-layers-overlays label")]
        scales = sorted({int(line.split()[2]) for line in
                         open(os.path.join(d.path, "maps.txt"), encoding="ascii")})
        self.assertEqual(len(scales), 2)
        self.assertEqual([l.split(" ")[0] for l in labels[:2]],
                         ["1:%d" % s for s in scales])
        self.assertIn("Tile outlines", labels)
        z = self.browser.run(
            "return [0, 1].map(function (r) {"
            " return +tilegrabPage.map.getPane('tg-scale-' + r).style.zIndex; });")
        self.assertLess(z[0], z[1])  # rank 0 is the coarsest
        # Hiding the finer scale takes its images off the page.
        fine = "1:%d" % scales[0]
        for element in self.browser.driver.find_elements(
                By.CSS_SELECTOR, ".leaflet-control-layers-overlays label"):
            if element.text.startswith(fine):
                element.find_element(By.TAG_NAME, "input").click()
        coarse = {n for n, c in d.corners.items()
                  if "m%d-" % round(scales[1] / 1000) in n}
        self.assertEqual({p["name"] for p in self.placed()}, coarse)

    def test_click_names_the_tile_and_marks_a_gone_one(self):
        d = self.dirs["scales"]
        self.open(d)
        with open(os.path.join(d.path, "maps.txt"), encoding="ascii", newline="") as index:
            lines = {line.split()[1]: line.rstrip("\r\n") for line in index}
        for name in [sorted(set(d.corners) - d.gone)[0]] + sorted(d.gone):
            south, west, north, east = d.corners[name]
            x, y = self.point_of(south + (north - south) * 0.5, west + (east - west) * 0.5)
            # Over the finest tile at that point: the gone one lies over
            # the coarse scale, any other maybe under a finer one.
            self.browser.run("tilegrabPage.map.closePopup();")
            self.at(ActionChains(self.browser.driver), x, y).click().perform()
            # Shown once it has faded in.
            text = WebDriverWait(self.browser.driver, 5).until(
                lambda drv: "index line" in self.popup_text() and self.popup_text())
            shown = re.search(r"name (\S+)", text).group(1)
            self.assertIn(shown, lines)
            fields = lines[shown].split()
            self.assertIn("scale 1:%s" % fields[2], text)
            self.assertIn("size %s \u00d7 %s pixels" % (fields[3], fields[4]), text)
            self.assertIn(lines[shown], text)
            if name in d.gone:
                self.assertEqual(shown, name)
                self.assertIn(name + " is missing", text)
        self.assertIn("1 missing", d.summary)

    def test_pointer_position_in_both_notations(self):
        d = self.dirs["direct"]
        self.open(d)
        width, height = self.map_size()
        x, y = width // 2 + 37, height // 2 + 21
        self.at(ActionChains(self.browser.driver), x, y).perform()
        text = self.browser.driver.find_element(By.ID, "position").text
        numbers = re.findall(r"-?\d+\.\d+", text)
        self.assertEqual(len(numbers), 4, text)
        lat, lon = self.latlng_of(x, y)
        per_pixel = abs(self.latlng_of(x, y + 1)[0] - lat)
        self.assertLessEqual(abs(float(numbers[0]) - lat), 1.5 * per_pixel + 5e-7)
        self.assertLessEqual(abs(float(numbers[1]) - lon), 1.5 * per_pixel / 0.6 + 5e-7)
        for decimal, minutes in ((numbers[0], numbers[2]), (numbers[1], numbers[3])):
            whole, fraction = minutes.split(".")
            self.assertAlmostEqual(int(whole) + int(fraction) / 6000, float(decimal),
                                   delta=1 / 6000)
        self.assertRegex(self.browser.driver.find_element(
            By.CSS_SELECTOR, ".leaflet-control-scale-line").text, r"^\d+ (m|km)$")

    def test_drawn_rectangle_gives_a_command_line_tilegrab_takes(self):
        d = self.dirs["direct"]
        self.open(d)
        driver = self.browser.driver
        width, height = self.map_size()
        start, end = (width * 0.3, height * 0.35), (width * 0.62, height * 0.7)
        driver.find_element(By.ID, "draw-rectangle").click()
        actions = self.at(ActionChains(driver), *start).click_and_hold()
        for step in (0.25, 0.5, 0.75):
            actions = actions.move_by_offset(int((end[0] - start[0]) * 0.25),
                                             int((end[1] - start[1]) * 0.25))
        self.at(actions, *end).release().perform()
        drawn = self.browser.run("return tilegrabPage.drawn()")
        self.assertEqual(drawn["kind"], "rectangle")
        # The drawn corners are where the pointer went down and came up.
        per_pixel = abs(self.latlng_of(0, 1)[0] - self.latlng_of(0, 0)[0])
        for pointer, point in zip((start, end), drawn["points"]):
            want = self.latlng_of(int(pointer[0]), int(pointer[1]))
            self.assertLessEqual(abs(point[0] - want[0]), 1.5 * per_pixel)
        lats = sorted(p[0] for p in drawn["points"])
        lons = sorted(p[1] for p in drawn["points"])
        south, north, west, east = lats[0], lats[1], lons[0], lons[1]
        command = driver.find_element(By.ID, "command").get_attribute("value")
        self.screenshot("map-page-drawn-rectangle.png")
        words = shlex.split(command)

        def value(option):
            return words[words.index(option) + 1]
        self.assertEqual(value("-f"), "Dd")
        for option, border in (("-sla", south), ("-slo", west), ("-ela", north),
                               ("-elo", east)):
            self.assertEqual(value(option), "%.6f" % border, command)
        self.assertEqual(value("-md"), d.path)
        done = self.run_tilegrab(command, self.work)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("Start Latitude=%.3f,  Start Longitude=%.3f End Latitude=%.3f "
                      "End Longitude=%.3f" % (south, west, north, east), done.stdout)
        self.assertRegex(done.stdout, r"Tiles: [1-9]\d*\n$")

        # In degrees and minutes, at another scale: the same borders to a
        # hundredth of a minute.
        from selenium.webdriver.support.ui import Select
        Select(driver.find_element(By.ID, "notation")).select_by_value("DM")
        Select(driver.find_element(By.ID, "scale")).select_by_value("50000")
        command = driver.find_element(By.ID, "command").get_attribute("value")
        words = shlex.split(command)
        self.assertEqual(value("-f"), "DM")
        self.assertEqual(value("-sc"), "50000")
        for option, border in (("-sla", south), ("-slo", west), ("-ela", north),
                               ("-elo", east)):
            whole, fraction = value(option).split(".")
            self.assertEqual(len(fraction), 4)
            minutes = int(fraction) / 100
            self.assertLess(minutes, 60)
            self.assertAlmostEqual(int(whole) + minutes / 60, border, delta=0.005 / 60 + 1e-12)
        done = self.run_tilegrab(command, self.work)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("Coordinate format set to DD.MMmm", done.stdout)
        self.assertIn("requested scale=50000", done.stdout)

    def test_drawn_polygon_gives_geojson_tilegrab_takes(self):
        d = self.dirs["polygon"]
        self.open(d)
        driver = self.browser.driver
        width, height = self.map_size()
        corners = [(0.3, 0.3), (0.7, 0.35), (0.65, 0.7), (0.35, 0.62)]
        driver.find_element(By.ID, "draw-polygon").click()
        for fx, fy in corners:
            self.at(ActionChains(driver), width * fx, height * fy).click().perform()
        driver.find_element(By.ID, "draw-polygon").click()  # finishes it
        drawn = self.browser.run("return tilegrabPage.drawn()")
        self.assertEqual(drawn["kind"], "polygon")
        self.assertEqual(len(drawn["points"]), len(corners))
        link = driver.find_element(By.ID, "save-geojson")
        self.assertTrue(link.is_displayed())
        self.assertEqual(link.get_attribute("download"), "area.geojson")
        href = link.get_attribute("href")
        prefix = "data:application/geo+json;charset=utf-8,"
        self.assertTrue(href.startswith(prefix), href[:60])
        document = json.loads(urllib.parse.unquote(href[len(prefix):]))
        ring = document["features"][0]["geometry"]["coordinates"][0]
        self.assertEqual(ring[0], ring[-1])
        want = [[round(p[1], 6), round(p[0], 6)] for p in drawn["points"]]
        got = ring[:-1]
        # Counter-clockwise, from whichever corner: the drawn corners in
        # order, or in the reverse order.
        self.assertIn(got, (want, list(reversed(want))))
        area = sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(ring, ring[1:]))
        self.assertGreater(area, 0)

        command = driver.find_element(By.ID, "command").get_attribute("value")
        self.screenshot("map-page-drawn-polygon.png")
        where = tempfile.mkdtemp(dir=self.work)
        with open(os.path.join(where, "area.geojson"), "w", encoding="utf-8") as f:
            f.write(urllib.parse.unquote(href[len(prefix):]))
        self.assertIn("--polygon area.geojson", command)
        done = self.run_tilegrab(command, where)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertRegex(done.stdout, r"Tiles: [1-9]\d*\n$")

    def test_area_asked_for_is_drawn(self):
        for name, kind in (("direct", "path"), ("track", "path"), ("polygon", "path")):
            with self.subTest(name):
                self.open(self.dirs[name])
                shapes = self.browser.driver.find_elements(
                    By.CSS_SELECTOR, ".leaflet-overlay-pane svg " + kind)
                self.assertTrue(shapes, name)
                labels = [e.text for e in self.browser.driver.find_elements(
                    By.CSS_SELECTOR, ".leaflet-control-layers-overlays label")]
                self.assertIn("Area asked for", labels)


if __name__ == "__main__":
    unittest.main()
