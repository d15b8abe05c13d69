"""Maps of an area of any shape ("--polygon FILE", a GeoJSON or KML file,
with "--width KM" as a margin): which tiles a run fetches, measured against
a run over the borders it prints and against every edge of the outline,
and the files and option combinations it refuses before anything is
fetched."""
import json
import math
import os
import re
import signal
import time
import unittest

from doubles import Run
from harness import (ANNOUNCEMENT, EDITIONS, NOTATION_MM, border_header,
                     run_isolated, scratch_dir)
from tracks import (KM_PER_DEGREE, Tile, border_args, footprint, gpx_text,
                    index_lines, is_subsequence, km_to_parallel,
                    printed_borders, write_file)
from test_signals import cpu_seconds
from test_track import PAGE, fetch_area

HERE = os.path.dirname(os.path.abspath(__file__))
# The outline of Switzerland, 239 corners (Natural Earth, public domain).
SWITZERLAND = os.path.join(HERE, "..", "..", "outline", "fuzz_seeds",
                           "switzerland.geojson")


def doubles(test, edition, quick=True):
    run = Run(test, quick=quick)
    if edition == "scrape":
        run.page(PAGE)
    return run


def fetch_polygon(test, edition, name, data, args, run=None):
    """A polygon run; returns (its output, its index lines as Tiles)."""
    run = run or doubles(test, edition)
    path = write_file(run.dir, name, data)
    out, status = run.run(edition, ["--polygon", path, "-p"] + args)
    test.assertEqual(status, 0, out)
    return out, [Tile(line) for line in index_lines(run.index())]


# The exact test, as the program makes it: in the plane around the
# rectangle's centre, an edge within the margin, or the centre inside.

def plane(rect):
    south, north, west, east = rect
    lat_c, lon_c = (south + north) / 2, (west + east) / 2
    kx = KM_PER_DEGREE * abs(math.cos(math.radians(lat_c)))

    def to_plane(lat, lon):
        return ((lon - lon_c) * kx, (lat - lat_c) * KM_PER_DEGREE)
    return to_plane


def segment_meets_box(a, b, x0, x1, y0, y1):
    t0, t1 = 0.0, 1.0
    dx, dy = b[0] - a[0], b[1] - a[1]
    for p, q in ((-dx, a[0] - x0), (dx, x1 - a[0]), (-dy, a[1] - y0),
                 (dy, y1 - a[1])):
        if p == 0:
            if q < 0:
                return False
            continue
        t = q / p
        if p < 0:
            t0 = max(t0, t)
        else:
            t1 = min(t1, t)
        if t0 > t1:
            return False
    return True


def point_segment(p, a, b):
    ab = (b[0] - a[0], b[1] - a[1])
    length2 = ab[0] ** 2 + ab[1] ** 2
    t = 0.0
    if length2 > 0:
        t = min(max(((p[0] - a[0]) * ab[0] + (p[1] - a[1]) * ab[1]) /
                    length2, 0.0), 1.0)
    return math.hypot(a[0] + t * ab[0] - p[0], a[1] + t * ab[1] - p[1])


def box_segment_km(rect, a, b):
    to_plane = plane(rect)
    x0, y0 = to_plane(rect[0], rect[2])
    x1, y1 = to_plane(rect[1], rect[3])
    pa, pb = to_plane(*a), to_plane(*b)
    if segment_meets_box(pa, pb, x0, x1, y0, y1):
        return 0.0

    def point_box(p):
        return math.hypot(max(x0 - p[0], 0, p[0] - x1),
                          max(y0 - p[1], 0, p[1] - y1))
    return min([point_box(pa), point_box(pb)] +
               [point_segment(c, pa, pb)
                for c in ((x0, y0), (x0, y1), (x1, y0), (x1, y1))])


def inside(polygons, lat, lon):
    for rings in polygons:
        crossings = 0
        for ring in rings:
            for (alat, alon), (blat, blon) in zip(ring, ring[1:] + ring[:1]):
                if (alat > lat) != (blat > lat) and \
                        alon + (lat - alat) * (blon - alon) / (blat - alat) > lon:
                    crossings += 1
        if crossings % 2:
            return True
    return False


def km_to_area(polygons, rect):
    """0 when the rectangle meets the area, else its distance in km to the
    nearest edge."""
    lat_c, lon_c = (rect[0] + rect[1]) / 2, (rect[2] + rect[3]) / 2
    if inside(polygons, lat_c, lon_c):
        return 0.0
    return min(box_segment_km(rect, a, b) for rings in polygons
               for ring in rings for a, b in zip(ring, ring[1:] + ring[:1]))


def tile_lines(listed):
    """The tile lines of what --list printed: "NAME LAT LON"."""
    return [line for line in listed.split(b"\n")
            if line.count(b" ") == 2 and not line.startswith(b"Tiles:")]


def geojson(polygons):
    """A FeatureCollection of one MultiPolygon; polygons as [(lat, lon)]
    rings, written [lon, lat] and closed."""
    return json.dumps({"type": "FeatureCollection", "features": [{
        "type": "Feature", "properties": {"name": "test"},
        "geometry": {"type": "MultiPolygon", "coordinates": [
            [[[lon, lat] for lat, lon in ring + ring[:1]] for ring in rings]
            for rings in polygons]}}]})


def kml(polygons):
    def ring(points):
        return ("<LinearRing><coordinates>" +
                " ".join("%r,%r,0" % (lon, lat) for lat, lon in
                         points + points[:1]) +
                "</coordinates></LinearRing>")
    body = "".join(
        "<Polygon><outerBoundaryIs>" + ring(rings[0]) + "</outerBoundaryIs>" +
        "".join("<innerBoundaryIs>" + ring(r) + "</innerBoundaryIs>"
                for r in rings[1:]) + "</Polygon>" for rings in polygons)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<kml xmlns="http://www.'
            'opengis.net/kml/2.2"><Document><Placemark><MultiGeometry>' +
            body + "</MultiGeometry></Placemark></Document></kml>\n")


def read_switzerland():
    with open(SWITZERLAND, encoding="utf-8") as f:
        data = json.load(f)
    return [[[(lat, lon) for lon, lat in ring[:-1]] for ring in polygon]
            for feature in data["features"]
            for polygon in feature["geometry"]["coordinates"]]


# An L from 46 to 47.2 N and 7 to 8.6 E with a hole in its foot; the notch
# and the hole are several tiles wide at 1:50000.
L_WITH_A_HOLE = [[
    [(46.0, 7.0), (46.0, 8.6), (46.6, 8.6), (46.6, 7.8), (47.2, 7.8),
     (47.2, 7.0)],
    [(46.15, 7.6), (46.45, 7.6), (46.45, 8.2), (46.15, 8.2)]]]


class PolygonTest(unittest.TestCase):
    def check(self, edition, name, data, polygons, args, margin_km=0.0,
              distance=None):
        """Runs the polygon and the grid it was laid on: the tiles fetched
        are those of the grid whose ground meets the area grown by the
        margin (or that `distance` keeps), in the grid's order, file for
        file the same.  Returns (grid, fetched)."""
        out, fetched = fetch_polygon(self, edition, name, data, args)
        borders = printed_borders(out)
        self.assertEqual(len(borders), 1, out)
        scale = args[args.index("-sc"):args.index("-sc") + 2]
        grid = fetch_area(self, edition, borders[0], scale)
        self.assertTrue(is_subsequence([t.line for t in fetched],
                                       [t.line for t in grid]))
        distance = distance or (lambda rect: km_to_area(polygons, rect))
        km = [distance(footprint(edition, tile)) for tile in grid]
        # Tiles at the margin's very edge, where the rounding of the index
        # lines' coordinates could tip them either way, are not judged.
        judged = [(t, d) for t, d in zip(grid, km)
                  if d == 0 or abs(d - margin_km) > 0.01]
        fetched_lines = set(t.line for t in fetched)
        for tile, d in judged:
            self.assertEqual(tile.line in fetched_lines, d <= margin_km,
                             (tile.line, d))
        self.assertIn(ANNOUNCEMENT % len(fetched), out)
        return grid, fetched

    def test_a_country_fetches_the_tiles_that_meet_it(self):
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                with open(SWITZERLAND, "rb") as f:
                    data = f.read()
                grid, fetched = self.check(edition, "ch.geojson", data,
                                           read_switzerland(),
                                           ["-sc", "100000"])
                self.assertLess(len(fetched), len(grid))

    def test_the_notch_and_the_hole_are_left_out(self):
        cases = (("l.kml", kml(L_WITH_A_HOLE), 0),
                 ("l.geojson", geojson(L_WITH_A_HOLE), 0),
                 ("l.geojson", geojson(L_WITH_A_HOLE), 4))
        for edition in EDITIONS:
            for name, text, margin_km in cases:
                with self.subTest(edition=edition, name=name,
                                  margin_km=margin_km):
                    args = ["-sc", "50000"]
                    if margin_km:
                        args += ["--width", str(margin_km)]
                    grid, fetched = self.check(edition, name, text,
                                               L_WITH_A_HOLE, args, margin_km)
                    kept = set(t.line for t in fetched)
                    notch = [t for t in grid
                             if 46.9 < t.lat < 47.1 and 8.1 < t.lon < 8.4]
                    hole = [t for t in grid
                            if 46.25 < t.lat < 46.35 and 7.8 < t.lon < 8.0]
                    self.assertTrue(notch and hole)
                    # The margin fills the middle of the hole in tiles this
                    # large.
                    left_out = notch + (hole if not margin_km else [])
                    self.assertFalse(any(t.line in kept for t in left_out))

    def test_a_track_and_a_polygon_fetch_the_tiles_of_either(self):
        square = [[[(46.0, 7.0), (46.0, 7.5), (46.4, 7.5), (46.4, 7.0)]]]
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                run = doubles(self, edition)
                track = write_file(run.dir, "trip.gpx",
                                   gpx_text([(46.8, 7.2), (46.8, 8.2)]))

                def distance(rect):
                    return min(km_to_area(square, rect),
                               km_to_parallel(rect, 46.8, 7.2, 8.2))
                grid, fetched = self.check(
                    edition, "square.kml", kml(square), square,
                    ["-sc", "50000", "--track", track, "--width", "3"], 3.0,
                    distance)
                lats = set(t.lat for t in fetched)
                self.assertTrue(any(lat > 46.7 for lat in lats))
                self.assertTrue(any(lat < 46.4 for lat in lats))

    def test_a_coastline_of_100000_points_fetches_a_small_share_of_its_box(
            self):
        # A narrow country running from the south-west to the north-east,
        # its coast ragged at every scale.
        n = 100000
        coast = []
        for i in range(n):
            a = 2 * math.pi * i / n
            r = 1 + 0.05 * math.sin(97 * a) + 0.01 * math.sin(1999 * a)
            u, v = 2.0 * r * math.cos(a), 0.15 * r * math.sin(a)
            coast.append((46.5 + 0.6 * u + v, 8.0 + 0.8 * u - v))
        area = [[coast]]
        # Listed, not fetched: the files of a polygon run are those of the
        # rectangle run, as the tests above show.
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                run = Run(self)
                path = write_file(run.dir, "coast.geojson", geojson(area))
                out, status = run.run(edition, ["--polygon", path, "--list",
                                                "-sc", "50000"])
                self.assertEqual(status, 0, out)
                self.assertIn(b"1 polygon of 100000 points", out)
                listed = tile_lines(out)
                box, status = run.run(edition, border_args(
                    printed_borders(out)[0]) + ["--list", "-sc", "50000"])
                self.assertEqual(status, 0, box)
                box_listed = tile_lines(box)
                self.assertTrue(listed)
                self.assertTrue(is_subsequence(listed, box_listed))
                self.assertLess(len(listed) * 3, len(box_listed),
                                "%d of %d" % (len(listed), len(box_listed)))

    def test_list_and_resume_follow_the_polygon(self):
        square = [[[(46.0, 7.0), (46.0, 7.2), (46.15, 7.2), (46.15, 7.0)]]]
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                run = doubles(self, edition, quick=False)
                path = write_file(run.dir, "sq.geojson", geojson(square))
                args = ["--polygon", path, "-p", "-sc", "25000"]
                listed, status = run.run(edition, args + ["--list"])
                self.assertEqual(status, 0, listed)
                self.assertEqual(os.listdir(run.cwd), [])
                out, status = run.run(edition, args + ["--resume"])
                self.assertEqual(status, 0, out)
                fetched = [Tile(line) for line in index_lines(run.index())]
                self.assertTrue(fetched)
                self.assertTrue(listed.endswith(
                    b"".join(b"%s %s %s\n" % (t.name[:-len(b".png")],
                                               t.line.split(b" ")[5],
                                               t.line.split(b" ")[6])
                             for t in fetched) +
                    b"Tiles: %d\n" % len(fetched)), listed)
                calls = run.calls()
                again, status = run.run(edition, args + ["--resume"])
                self.assertEqual(status, 0, again)
                self.assertEqual(run.calls(), calls)
                self.assertIn(b"%d of %d tiles skipped" %
                              (len(fetched), len(fetched)), run.stderr)

    def test_what_a_polygon_run_prints(self):
        square = [[[(46.0, 7.0), (46.0, 7.2), (46.15, 7.2), (46.15, 7.0)]]]
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                run = doubles(self, edition, quick=False)
                path = write_file(run.dir, "sq.kml", kml(square))
                out, status = run.run(edition, ["--polygon", path, "-sc",
                                                "1000", "-md", "t",
                                                "--width", "1.5", "--list"])
                self.assertEqual(status, 0, out)
                self.assertTrue(out.startswith(
                    NOTATION_MM + b"Polygon " + path.encode() +
                    b" (KML): 1 polygon of 4 points, maps within 1.5 km of "
                    b"it.\n" + border_header(b"t/") + b"  Start Latitude="),
                    out)
                count = re.search(rb"\nTiles: (\d+)\n$", out)
                self.assertTrue(count, out[-200:])
                self.assertGreater(int(count.group(1)), 0)
                self.assertEqual(run.calls(), [])


    def test_a_box_across_180_degrees_lists_the_tiles_of_its_degree(self):
        # The same box of one degree at 100 degrees and across 180: as many
        # tiles, laid on the earth, not around it.
        def box(west, east):
            return [[[(-16.0, west), (-16.0, east), (-15.0, east),
                      (-15.0, west)]]]
        for edition in EDITIONS:
            for name, write in (("box.geojson", geojson), ("box.kml", kml)):
                with self.subTest(edition=edition, name=name):
                    counts = []
                    for west, east in ((99.5, 100.5), (179.5, -179.5)):
                        run = doubles(self, edition)
                        path = write_file(run.dir, name, write(box(west, east)))
                        out, status = run.run(edition, [
                            "--polygon", path, "-sc", "100000", "--list"])
                        self.assertEqual(status, 0, out)
                        lines = tile_lines(out)
                        self.assertIn(b"\nTiles: %d\n" % len(lines), out)
                        lons = [float(line.split(b" ")[2]) for line in lines]
                        if west > 100:
                            self.assertTrue(all(179 <= abs(lon) <= 180
                                                for lon in lons), lons)
                            self.assertTrue(any(lon > 0 for lon in lons))
                            self.assertTrue(any(lon < 0 for lon in lons))
                        counts.append(len(lines))
                    self.assertGreater(counts[0], 1)
                    self.assertEqual(counts[1], counts[0])

    def test_a_stop_while_a_large_geojson_file_is_read(self):
        # Some 60 MB of features: over a second of reading, and the stop
        # answered well within it (bench/geojson_bench.cpp has the figure).
        feature = ('{"type":"Feature","properties":{"id":%d},"geometry":'
                   '{"type":"Polygon","coordinates":[[[8.123456,47.123456],'
                   '[8.223456,47.123456],[8.223456,47.223456],'
                   '[8.123456,47.223456],[8.123456,47.123456]]]}}')
        data = ('{"type":"FeatureCollection","features":[' +
                ",\n".join(feature % i for i in range(300000)) + "]}")
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                run = doubles(self, edition)
                path = write_file(run.dir, "large.geojson", data)
                proc = run.start(edition, ["--polygon", path, "-sc", "100000",
                                           "-p"])
                self.addCleanup(lambda p=proc: p.poll() is None and p.kill())
                run.wait_for(lambda: cpu_seconds(proc.pid) >= 0.2)
                proc.send_signal(signal.SIGTERM)
                sent = time.monotonic()
                out, _ = proc.communicate(timeout=120)
                self.assertLess(time.monotonic() - sent, 5)
                self.assertEqual(proc.returncode, 128 + signal.SIGTERM)
                # Nothing of the run was printed: the file was being read.
                self.assertEqual(out, NOTATION_MM + b"\n*** Terminated.\n")
                self.assertEqual(run.calls(), [])
                self.assertFalse(os.path.exists(run.path("maps")))


def entity_bomb():
    text = '<?xml version="1.0"?>\n<!DOCTYPE kml [\n<!ENTITY e0 "lol">\n'
    for i in range(1, 10):
        text += '<!ENTITY e%d "%s">\n' % (i, ("&e%d;" % (i - 1)) * 10)
    return text + "]>\n<kml><name>&e9;</name></kml>"


USABLE = b". --polygon needs a GeoJSON or KML file with a polygon.\n"


class RefusedPolygonTest(unittest.TestCase):
    """Each file is refused with one line and its status, before anything
    is downloaded and before the maps directory is made."""

    def test_files_that_hold_no_usable_polygon(self):
        cases = [
            ("empty", b"", b"the file is empty"),
            ("a CSV file", "lat,lon\n47,8\n",
             b"neither GeoJSON (which begins with '{') nor KML (which begins "
             b"with '<')"),
            ("broken JSON", '{"type": "Polygon",\n"coordinates": [[[8, 47],',
             b"line 2: not readable as JSON: syntax error while parsing "
             b"value - unexpected end of input; expected '[', '{', or a "
             b"literal"),
            ("a line, no polygon", '{"type": "LineString", "coordinates": '
             '[[8, 47], [9, 48]]}', b"no Polygon or MultiPolygon in the file"),
            ("a ring of three", '{"type": "Polygon", "coordinates": '
             '[[[8, 47], [9, 48], [8, 47]]]}',
             b"coordinates[0]: a ring needs 4 positions or more (the first "
             b"again at the end), not 3"),
            ("out of range", '{"type": "Polygon", "coordinates": '
             '[[[8, 47], [9, 148], [9, 47], [8, 47]]]}',
             b"coordinates[0][1]: latitude 148 lies outside -90 to 90"),
            ("deeply nested JSON", '{"a":' + "[" * 1000000,
             b"arrays and objects nested more than 64 deep"),
            ("a polygon a level too deep", '{"type": "Polygon", '
             '"coordinates": ' + "[" * 64 + "]" * 64 + "}",
             b"arrays and objects nested more than 64 deep"),
            ("a GPX file", gpx_text([(47, 8)]),
             b"line 2: the root element is <gpx>, not <kml>: not a KML file"),
            ("entity expansion", entity_bomb(),
             b"line 2: a DOCTYPE declaration, which KML files do not have"),
            ("deeply nested XML", "<kml>" + "<a>" * 1000000,
             b"line 1: elements nested more than 64 deep"),
            ("huge", None, b"the file is larger than 64 MiB"),
        ]
        for edition in EDITIONS:
            for name, data, why in cases:
                with self.subTest(edition=edition, name=name):
                    path = os.path.join(scratch_dir(self), "area")
                    if data is None:
                        with open(path, "wb") as f:
                            f.truncate(65 << 20)  # sparse: costs no disk
                    else:
                        write_file(os.path.dirname(path), "area", data)
                    self.check(edition, path,
                               b"\n*** Can't use " + path.encode() +
                               b" as a polygon: " + why + USABLE, 25)

    def test_files_that_cannot_be_read(self):
        for edition in EDITIONS:
            for name, path in (("missing", "missing.kml"),
                               ("a directory", "")):
                with self.subTest(edition=edition, name=name):
                    path = os.path.join(scratch_dir(self), path)
                    self.check(edition, path,
                               b"\n*** Can't read the polygon file " +
                               path.encode() +
                               b"; check the path given to --polygon.\n", 24)

    def check(self, edition, path, message, status):
        out, got, cwd = run_isolated(self, edition, ["--polygon", path,
                                                     "-sc", "300000"])
        self.assertEqual(out, NOTATION_MM + message)
        self.assertEqual(got, status)
        self.assertEqual(os.listdir(cwd), [])

    def test_options_that_do_not_go_with_a_polygon(self):
        for edition in EDITIONS:
            for args in (["--polygon", "a.kml", "-la", "47", "-lo", "8"],
                         ["-sla", "47", "--polygon", "a.kml", "--width", "2"]):
                with self.subTest(edition=edition, args=args):
                    out, got, cwd = run_isolated(self, edition, args)
                    self.assertEqual(
                        out, b"\n*** --polygon takes the place of the area "
                        b"options -la, -lo, -a and the borders: give either "
                        b"a polygon or an area.\n")
                    self.assertEqual(got, 18)
                    self.assertEqual(os.listdir(cwd), [])


if __name__ == "__main__":
    unittest.main()
