"""tilegrab-calibrate on what both editions fetched end to end (the demo's
area, a run at two scales and one along a track), read back by clients
that nobody here wrote: GDAL's MAP driver on each NAME.map, its PNG driver
on each NAME.png with its world file, its KML drivers on maps.kml and on
the Garmin map's doc.kml, gdalbuildvrt over the world-filed PNGs, and
unzip on the KMZ.  Every corner must lie within half a pixel of the
ground the map service drew the tile over.

A cross tree's calibrate runs under the emulator; the same maps
directory calibrated by the native tree's program (TILEGRAB_NATIVE_TOOLS_DIR)
must give the same bytes."""

import json
import os
import re
import shutil
import struct
import subprocess
import unittest
import zipfile

import support  # first: it puts the map service's modules on the path
import tracks
from test_overview import DEMO_ARGS, ground, index_entries

FORMATS = "map,world,kml,kmz,geojson"
AREA_ARGS = ["-f", "Dd", "-la", "47", "-lo", "8", "-a", "40", "-p"]
RUNS = {
    "demo": DEMO_ARGS,
    "scales": AREA_ARGS + ["--scales", "100000,300000"],
    "track": ["--track", "TRACK", "--width", "5", "-sc", "300000", "-p"],
}
TRACK = [(46.9, 7.7), (47.1, 8.0), (47.2, 8.4)]
GDAL_TIMEOUT = 60


def tool(name, tools_dir=None):
    path = os.path.join(tools_dir or os.environ.get("TILEGRAB_TOOLS_DIR", ""), name)
    if not os.access(path, os.X_OK):
        raise RuntimeError("no %s in %s: build the project's tools first" % (name, path))
    return path


def run(command, cwd=None):
    done = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          stdin=subprocess.DEVNULL, timeout=support.RUN_TIMEOUT)
    return done.returncode, done.stdout.decode("utf-8", "replace"), \
        done.stderr.decode("utf-8", "replace")


def gdal_json(*args):
    for program in ("gdalinfo", "ogr2ogr", "gdalbuildvrt"):
        if args[0] == program and not shutil.which(program):
            raise RuntimeError("%s is missing: `make deps` installs gdal-bin" % program)
    done = subprocess.run(list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          stdin=subprocess.DEVNULL, timeout=GDAL_TIMEOUT)
    if done.returncode != 0:
        raise AssertionError("%s failed: %s" % (" ".join(args), done.stderr.decode()))
    return json.loads(done.stdout) if args[0] != "gdalbuildvrt" else None


def kml_features(path):
    """The features GDAL's vector KML driver reads, layer by layer (one
    per Folder): GeoJSON takes one layer at a time."""
    if not shutil.which("ogrinfo"):
        raise RuntimeError("ogrinfo is missing: `make deps` installs gdal-bin")
    done = subprocess.run(["ogrinfo", "-ro", "-q", path], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                          timeout=GDAL_TIMEOUT)
    if done.returncode != 0:
        raise AssertionError("ogrinfo %s failed: %s" % (path, done.stderr.decode()))
    layers = re.findall(r"^\d+: (.*?)(?: \(.*\))?$", done.stdout.decode(), re.M)
    features = []
    for layer in layers:
        features += gdal_json("ogr2ogr", "-f", "GeoJSON", "/vsistdout/", path,
                              layer)["features"]
    return layers, features


def corners(info):
    """(west, south, east, north) of gdalinfo -json's corner coordinates."""
    c = info["cornerCoordinates"]
    return (c["upperLeft"][0], c["lowerRight"][1], c["lowerRight"][0], c["upperLeft"][1])


def footprints(edition, maps_dir):
    """{name: ((west, south, east, north), pixel width, pixel height)} as the
    service drew each tile."""
    out = {}
    for name, scale, size, lat, lon in index_entries(maps_dir):
        lat_span, lon_span = ground(edition, scale, size, lat)
        out[name] = ((lon - lon_span / 2, lat - lat_span / 2, lon + lon_span / 2,
                      lat + lat_span / 2), lon_span / size, lat_span / size)
    return out


def jpeg_size(data):
    """(width, height) from a baseline JPEG's SOF0 marker."""
    i = 2
    while i < len(data):
        marker, length = data[i + 1], struct.unpack(">H", data[i + 2:i + 4])[0]
        if marker in (0xC0, 0xC1, 0xC2):
            height, width = struct.unpack(">HH", data[i + 5:i + 9])
            return width, height
        i += 2 + length
    raise AssertionError("no SOF marker")


def single_overlays(kml):
    """Each GroundOverlay of a KML document in a document of its own."""
    for overlay in re.findall(r"<GroundOverlay>.*?</GroundOverlay>", kml, re.S):
        yield overlay, ('<?xml version="1.0" encoding="UTF-8"?>\n'
                        '<kml xmlns="http://www.opengis.net/kml/2.2">\n'
                        "<Document>\n%s\n</Document>\n</kml>\n" % overlay)


class CalibrateTest(unittest.TestCase):
    def fetch(self, edition, args):
        work = support.workdir(self)
        if "TRACK" in args:
            track = tracks.write_file(work, "trip.gpx", tracks.gpx_text(TRACK))
            args = [track if a == "TRACK" else a for a in args]
        tools = support.Tools(work)
        with support.MapService(work, "--image-host", support.IMAGE_HOST) as service:
            done = support.run_tilegrab(edition, tools, service.proxy, work, args)
        self.assertEqual(done.status, 0, done.stdout + done.stderr)
        return work, done.maps_dir

    def assert_box(self, got, expected, dx, dy, what):
        for g, e, half in zip(got, expected, (dx / 2, dy / 2, dx / 2, dy / 2)):
            self.assertLessEqual(abs(g - e), half, "%s: %r against %r" % (what, got, expected))

    def test_every_client_places_every_tile(self):
        for edition in ("direct", "scrape"):
            for run_name, args in RUNS.items():
                with self.subTest(edition=edition, run=run_name):
                    work, maps_dir = self.fetch(edition, args)
                    self.check(edition, work, maps_dir)

    def check(self, edition, work, maps_dir):
        grounds = footprints(edition, maps_dir)
        self.assertTrue(grounds)
        status, out, err = run([tool("tilegrab-calibrate"), "--format", FORMATS, maps_dir])
        self.assertEqual((status, err), (0, ""))
        self.assertRegex(out, r"^%s: %d tiles? calibrated, 0 skipped; \d+ files written\n$"
                         % (re.escape(maps_dir), len(grounds)))
        self.check_native_bytes(work, maps_dir)

        for name, (box, dx, dy) in grounds.items():
            stem = name[:-len(".png")]
            info = gdal_json("gdalinfo", "-json", os.path.join(maps_dir, stem + ".map"))
            self.assertEqual(info["driverShortName"], "MAP")
            self.assert_box(corners(info), box, dx, dy, stem + ".map")
            info = gdal_json("gdalinfo", "-json", os.path.join(maps_dir, name))
            self.assertIn(stem + ".pgw", " ".join(info["files"]))
            self.assert_box(corners(info), box, dx, dy, name + " with its world file")

        self.check_kml(maps_dir, grounds)
        self.check_mosaic(work, maps_dir, grounds)
        self.check_kmz(work, maps_dir, grounds)

    def check_kml(self, maps_dir, grounds):
        path = os.path.join(maps_dir, "maps.kml")
        layers, features = kml_features(path)
        scales = sorted({scale for _n, scale, _s, _la, _lo in index_entries(maps_dir)},
                        reverse=True)
        self.assertEqual(layers, ["1:%d" % scale for scale in scales])
        self.assertEqual(sorted(f["properties"]["icon"] for f in features), sorted(grounds))
        # GDAL's raster driver opens a document of one overlay: each in turn.
        with open(path, encoding="utf-8") as f:
            overlays = list(single_overlays(f.read()))
        self.assertEqual(len(overlays), len(grounds))
        for overlay, document in overlays:
            name = re.search(r"<href>(.*?)</href>", overlay).group(1)
            box, dx, dy = grounds[name]
            single = os.path.join(maps_dir, "single.kml")
            with open(single, "w", encoding="utf-8") as f:
                f.write(document)
            info = gdal_json("gdalinfo", "-json", single)
            os.remove(single)
            self.assert_box(corners(info), box, dx, dy, "maps.kml's " + name)

    def check_mosaic(self, work, maps_dir, grounds):
        vrt = os.path.join(work, "mosaic.vrt")
        # One scale per mosaic: its pixels are of one size.
        by_scale = {}
        for name, scale, _size, _lat, _lon in index_entries(maps_dir):
            by_scale.setdefault(scale, []).append(name)
        for scale, names in by_scale.items():
            gdal_json("gdalbuildvrt", "-q", "-resolution", "highest", vrt,
                      *[os.path.join(maps_dir, n) for n in names])
            union = (min(grounds[n][0][0] for n in names), min(grounds[n][0][1] for n in names),
                     max(grounds[n][0][2] for n in names), max(grounds[n][0][3] for n in names))
            dx = min(grounds[n][1] for n in names)
            dy = min(grounds[n][2] for n in names)
            self.assert_box(corners(gdal_json("gdalinfo", "-json", vrt)), union, dx, dy,
                            "the mosaic at 1:%d" % scale)
        self.assertTrue(by_scale)

    def check_kmz(self, work, maps_dir, grounds):
        archives = sorted(n for n in os.listdir(maps_dir) if n.endswith(".kmz"))
        self.assertEqual(archives, ["maps.kmz"])
        path = os.path.join(maps_dir, "maps.kmz")
        status, out, err = run(["unzip", "-t", path])
        self.assertEqual(status, 0, out + err)
        with zipfile.ZipFile(path) as kmz:
            jpegs = [n for n in kmz.namelist() if n.endswith(".jpg")]
            self.assertLessEqual(len(jpegs), 100)
            for name in jpegs:
                data = kmz.read(name)
                self.assertLessEqual(len(data), 3 * 1024 * 1024, name)
                self.assertLessEqual(max(jpeg_size(data)), 1024, name)
            unpacked = os.path.join(work, "kmz")
            kmz.extractall(unpacked)
        with open(os.path.join(unpacked, "doc.kml"), encoding="utf-8") as f:
            doc = f.read()
        _layers, features = kml_features("/vsizip/%s/doc.kml" % path)
        self.assertEqual(sorted(f["properties"]["icon"] for f in features), sorted(jpegs))
        # The pieces of each tile, as GDAL reads them one by one, cover its
        # ground.
        pieces = {}
        for overlay, document in single_overlays(doc):
            href = re.search(r"<href>(.*?)</href>", overlay).group(1)
            single = os.path.join(unpacked, "single.kml")
            with open(single, "w", encoding="utf-8") as f:
                f.write(document)
            info = gdal_json("gdalinfo", "-json", single)
            tile = re.sub(r"(-\d+-\d+)?\.jpg$", ".png", href[len("files/"):])
            pieces.setdefault(tile, []).append(corners(info))
        self.assertEqual(sorted(pieces), sorted(grounds))
        for name, boxes in pieces.items():
            box, dx, dy = grounds[name]
            union = (min(b[0] for b in boxes), min(b[1] for b in boxes),
                     max(b[2] for b in boxes), max(b[3] for b in boxes))
            self.assert_box(union, box, dx, dy, "the KMZ's pieces of " + name)

    def check_native_bytes(self, work, maps_dir):
        """A cross tree: the native program writes the same files."""
        native_dir = os.environ.get("TILEGRAB_NATIVE_TOOLS_DIR", "")
        if not os.environ.get("TILEGRAB_EMULATOR"):
            return
        if not native_dir:
            self.skipTest("TILEGRAB_NATIVE_TOOLS_DIR is not set: no native program to "
                          "compare the emulated one with")
        native = os.path.join(work, "native")
        os.mkdir(native)
        status, _out, err = run([tool("tilegrab-calibrate", native_dir), "--format", FORMATS,
                                 "-o", native, maps_dir])
        self.assertEqual((status, err), (0, ""))
        written = sorted(os.listdir(native))
        self.assertTrue(written)
        for name in written:
            with open(os.path.join(native, name), "rb") as a, \
                    open(os.path.join(maps_dir, name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name + " differs from the native one")


if __name__ == "__main__":
    unittest.main()
