"""Maps along a track ("--track FILE.gpx", "--width KM"): which tiles a run
fetches, measured against a run over the borders it prints, and the track
files and option combinations it refuses before anything is fetched."""
import math
import os
import re
import unittest

from doubles import Run
from harness import (ANNOUNCEMENT, EDITIONS, NOTATION_DD, NOTATION_MM,
                     border_header, build_setting, run_isolated,
                     scratch_dir)
from tracks import (Tile, border_args, footprint, gpx_text, index_lines,
                    inside, is_subsequence, km_to_parallel, offset,
                    printed_borders, write_file)

SCALE = "50000"
PAGE = (b'<img src="http://' + build_setting("TILEGRAB_IMAGE_HOST").encode() +
        b'/cs/t_W500H300.gif">')


def doubles(test, edition, quick=True):
    run = Run(test, quick=quick)
    if edition == "scrape":
        run.page(PAGE)
    return run


def fetch_track(test, edition, gpx, args):
    """A track run; returns (its output, its index lines as Tiles)."""
    run = doubles(test, edition)
    path = write_file(run.dir, "trip.gpx", gpx)
    out, status = run.run(edition, ["--track", path, "-p"] + args)
    test.assertEqual(status, 0, out)
    return out, [Tile(line) for line in index_lines(run.index())]


def fetch_area(test, edition, borders, args):
    """A run over four borders as printed; returns its index lines as
    Tiles."""
    run = doubles(test, edition)
    out, status = run.run(edition, border_args(borders) + ["-p"] + args)
    test.assertEqual(status, 0, out)
    return [Tile(line) for line in index_lines(run.index())]


class CorridorTest(unittest.TestCase):
    """Small synthetic tracks: the tiles fetched are those of the grid over
    the printed borders whose ground lies within the width of the track,
    measured in the plane around each tile, in the order of that grid."""

    def check(self, edition, gpx, width_km, distance):
        """Runs the track and the grid it was laid on; `distance` gives the
        km from a tile's ground to the track.  Returns (grid, fetched)."""
        out, fetched = fetch_track(self, edition, gpx,
                                   ["--width", str(width_km), "-sc", SCALE])
        borders = printed_borders(out)
        self.assertEqual(len(borders), 1, out)
        grid = fetch_area(self, edition, borders[0], ["-sc", SCALE])
        km = [distance(footprint(edition, tile)) for tile in grid]
        # The fixture keeps clear of the width's edge, where the rounding of
        # the index lines' coordinates could tip a tile either way.
        self.assertTrue(all(abs(d - width_km) > 0.05 for d in km), km)
        near = [tile.line for tile, d in zip(grid, km) if d <= width_km]
        self.assertEqual([tile.line for tile in fetched], near)
        self.assertIn(ANNOUNCEMENT % len(near), out)
        return grid, fetched

    def test_a_straight_line_along_a_row(self):
        # Along 47.3 N from 8.0 to 8.8 E: the row it runs in and the rows
        # beside it that come within the width, each from the tile at the
        # line's west end to the one at its east end.
        line = [(47.3, 8.0), (47.3, 8.8)]
        # Rows of tiles (the scrape edition's are shorter) for each width.
        rows_for = {"direct": {2: 1, 9: 2, 20: 3},
                    "scrape": {2: 1, 9: 3, 20: 5}}
        for edition in EDITIONS:
            for width_km, rows in rows_for[edition].items():
                with self.subTest(edition=edition, width_km=width_km):
                    grid, fetched = self.check(
                        edition, gpx_text(line), width_km,
                        lambda r: km_to_parallel(r, 47.3, 8.0, 8.8))
                    lats = sorted({tile.lat for tile in fetched})
                    self.assertEqual(len(lats), rows)
                    self.assertTrue(any(inside(footprint(edition, t), 47.3,
                                               8.4) for t in fetched))
                    # In each row a run of neighbouring tiles, the west end
                    # of the line and its east end on them.
                    for lat in lats:
                        row = [t.line for t in grid if t.lat == lat]
                        taken = [t.line for t in fetched if t.lat == lat]
                        first = row.index(taken[0])
                        self.assertEqual(row[first:first + len(taken)], taken)
                        for lon in (8.0, 8.8):
                            self.assertTrue(any(
                                footprint(edition, t)[2] <= lon <=
                                footprint(edition, t)[3]
                                for t in fetched if t.lat == lat))

    def test_a_track_that_doubles_back_fetches_no_tile_twice(self):
        there = [(47.3, 8.0), (47.3, 8.8)]
        back_and_forth = [(47.3, 8.0), (47.3, 8.8), (47.3, 8.1), (47.3, 8.7),
                          (47.3, 8.0)]
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                _, once = fetch_track(self, edition, gpx_text(there),
                                      ["--width", "9", "-sc", SCALE])
                out, twice = fetch_track(self, edition,
                                         gpx_text(back_and_forth),
                                         ["--width", "9", "-sc", SCALE])
                self.assertEqual([t.line for t in twice],
                                 [t.line for t in once])
                self.assertEqual(len({t.name for t in twice}), len(twice))
                self.assertIn(ANNOUNCEMENT % len(once), out)

    def test_a_single_way_point_gets_the_tiles_around_it(self):
        lat, lon = 47.31, 8.37
        for edition in EDITIONS:
            for width_km in (5, 15):
                with self.subTest(edition=edition, width_km=width_km):
                    _, fetched = self.check(
                        edition, gpx_text([(lat, lon)], "wpt"), width_km,
                        lambda r: km_to_parallel(r, lat, lon, lon))
                    rects = [footprint(edition, t) for t in fetched]
                    # The ground all around the point is on them.
                    for degrees in range(0, 360, 30):
                        q = offset(lat, lon, 0.95 * width_km, degrees)
                        self.assertTrue(any(inside(r, *q) for r in rects),
                                        degrees)


def journey():
    """A wavering journey of 300 km from the south-west to the north-east,
    a point every kilometre."""
    points = []
    lat, lon = 46.6, 6.4
    for km in range(301):
        points.append((lat, lon))
        heading = math.radians(35 + 40 * math.sin(km / 15.0))
        lat += math.sin(heading) / 111.52653920243766
        lon += math.cos(heading) / (111.52653920243766 *
                                    math.cos(math.radians(lat)))
    return points


class JourneyTest(unittest.TestCase):
    def test_a_300_km_track_fetches_a_small_share_of_its_box(self):
        track = journey()
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                out, fetched = fetch_track(self, edition, gpx_text(track),
                                           ["--width", "5", "-sc", SCALE])
                self.assertIn(ANNOUNCEMENT % len(fetched), out)
                box = fetch_area(self, edition, printed_borders(out)[0],
                                 ["-sc", SCALE])
                # The same files and lines, in the same order, and a small
                # share of them.
                self.assertTrue(is_subsequence([t.line for t in fetched],
                                               [t.line for t in box]))
                self.assertLess(len(fetched) * 4, len(box),
                                "%d of %d" % (len(fetched), len(box)))
                # And the way is on them, with the ground either side.
                rects = [footprint(edition, t) for t in fetched]
                for lat, lon in track[::5]:
                    for km, degrees in ((0, 0), (4.5, 125), (4.5, 305)):
                        q = offset(lat, lon, km, degrees)
                        self.assertTrue(any(inside(r, *q) for r in rects),
                                        (lat, lon, km, degrees))

    def test_a_list_names_the_tiles_the_run_fetches(self):
        track = gpx_text(journey())
        args = ["--width", "5", "-sc", SCALE, "-p"]
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                run = doubles(self, edition)
                path = write_file(run.dir, "trip.gpx", track)
                listed, status = run.run(edition,
                                         ["--track", path, "--list"] + args)
                self.assertEqual(status, 0, listed)
                self.assertEqual(os.listdir(run.cwd), [])
                out, status = run.run(edition, ["--track", path] + args)
                self.assertEqual(status, 0, out)
                fetched = [Tile(line) for line in index_lines(run.index())]
                # The reports of the run, then its tiles and their number.
                reports = out[:out.index(ANNOUNCEMENT % len(fetched))]
                self.assertTrue(listed.startswith(reports), listed)
                self.assertEqual(
                    listed[len(reports):],
                    b"".join(b"%s %s %s\n" % (t.name[:-len(b".png")],
                                               t.line.split(b" ")[5],
                                               t.line.split(b" ")[6])
                             for t in fetched) +
                    b"Tiles: %d\n" % len(fetched))
                # A share of the list of the box the track was laid in.
                box, status = run.run(edition, border_args(
                    printed_borders(out)[0]) + ["--list", "-sc", SCALE])
                self.assertEqual(status, 0, box)
                track_tiles = listed[len(reports):].split(b"\n")[:-2]
                box_tiles = box.split(b"\n")
                self.assertTrue(is_subsequence(track_tiles, box_tiles))
                self.assertLess(len(track_tiles) * 4, len(box_tiles))


def entity_bomb():
    text = '<?xml version="1.0"?>\n<!DOCTYPE gpx [\n<!ENTITY e0 "lol">\n'
    for i in range(1, 10):
        text += '<!ENTITY e%d "%s">\n' % (i, ("&e%d;" % (i - 1)) * 10)
    return text + ']>\n<gpx><wpt lat="1" lon="2"><name>&e9;</name></wpt></gpx>'


USABLE = b". --track needs a GPX file with track, route or way points.\n"


class RefusedTrackTest(unittest.TestCase):
    """Each file is refused with one line and its status, before anything
    is downloaded and before the maps directory is made."""

    def test_files_that_hold_no_usable_track(self):
        head = ('<?xml version="1.0"?>\n<gpx version="1.1" '
                'xmlns="http://www.topografix.com/GPX/1/1">\n')
        cases = [
            ("empty", b"", b"the file is empty"),
            ("broken", head + '<wpt lat="1" lon="2">\n</trkpt>\n</gpx>\n',
             b"line 4: not readable as XML: mismatched tag"),
            ("cut short", head + '<trk><trkseg><trkpt lat="1" lon="2"/>',
             b"line 3: not readable as XML: no element found"),
            ("not XML", "lat,lon\n47,8\n",
             b"line 1: not readable as XML: syntax error"),
            ("binary", bytes(range(256)) * 4,
             b"line 1: not readable as XML: not well-formed (invalid token)"),
            ("not GPX", '<?xml version="1.0"?>\n<kml xmlns="http://www.'
             'opengis.net/kml/2.2"><wpt lat="1" lon="2"/></kml>',
             b"line 2: the root element is <kml>, not <gpx>: not a GPX file"),
            ("no point", head + "<trk><name>x</name><trkseg/></trk></gpx>",
             b"no track, route or way point in the file"),
            ("out of range", head + '<wpt lat="1" lon="2"/>\n'
             '<wpt lat="-91" lon="2"/></gpx>',
             b'line 4: <wpt> lat="-91" lies outside -90 to 90'),
            ("a longitude out of range", head + '<wpt lat="1" lon="180.5"/>'
             "</gpx>", b'line 3: <wpt> lon="180.5" lies outside -180 to 180'),
            ("no number", head + '<wpt lat="north" lon="2"/></gpx>',
             b'line 3: <wpt> lat="north" is not a number'),
            ("entity expansion", entity_bomb(),
             b"line 2: a DOCTYPE declaration, which GPX files do not have"),
            ("an external entity", '<!DOCTYPE gpx [<!ENTITY x SYSTEM '
             '"file:///etc/passwd">]><gpx><wpt lat="1" lon="2"><name>&x;'
             "</name></wpt></gpx>",
             b"line 1: a DOCTYPE declaration, which GPX files do not have"),
            ("deeply nested", "<gpx>" + "<a>" * 1000000,
             b"line 1: elements nested more than 64 deep"),
            ("huge", None, b"the file is larger than 64 MiB"),
        ]
        for edition in EDITIONS:
            for name, data, why in cases:
                with self.subTest(edition=edition, name=name):
                    path = os.path.join(self.scratch(), "trip.gpx")
                    if data is None:
                        with open(path, "wb") as f:
                            f.truncate(65 << 20)  # sparse: costs no disk
                    else:
                        write_file(os.path.dirname(path), "trip.gpx", data)
                    self.check(edition, path,
                               b"\n*** Can't use " + path.encode() +
                               b" as a track: " + why + USABLE, 20)

    def test_files_that_cannot_be_read(self):
        for edition in EDITIONS:
            for name, path in (("missing", "missing.gpx"),
                               ("a directory", "")):
                with self.subTest(edition=edition, name=name):
                    path = os.path.join(self.scratch(), path)
                    self.check(edition, path,
                               b"\n*** Can't read the track file " +
                               path.encode() +
                               b"; check the path given to --track.\n", 19)

    def scratch(self):
        return scratch_dir(self)

    def check(self, edition, path, message, status):
        out, got, cwd = run_isolated(self, edition, ["--track", path,
                                                     "-sc", "300000"])
        self.assertEqual(out, NOTATION_MM + message)
        self.assertEqual(got, status)
        self.assertEqual(os.listdir(cwd), [])

    def test_options_that_do_not_go_with_a_track(self):
        cases = [
            (["--track", "t.gpx", "-la", "47", "-lo", "8", "-a", "10"],
             b"\n*** --track takes the place of the area options -la, -lo, "
             b"-a and the borders: give either a track or an area.\n", 18),
            (["-sla", "47", "--track", "t.gpx"],
             b"\n*** --track takes the place of the area options -la, -lo, "
             b"-a and the borders: give either a track or an area.\n", 18),
            (["-f", "Dd", "-sla", "47", "-ela", "48", "-slo", "8", "-elo",
              "9", "--width", "3"],
             b"\n*** --width is the width along a track or the margin around "
             b"a polygon: add --track FILE.gpx or --polygon FILE, or leave "
             b"--width out.\n", 18),
            (["--track", "t.gpx", "--width", "-2"],
             b"\n*** Bad --width value: -2. Give the kilometres on each side "
             b"of the track or around the polygon, 0 or more, such as "
             b"--width 5.\n", 17),
        ]
        for edition in EDITIONS:
            for args, message, status in cases:
                with self.subTest(edition=edition, args=args):
                    out, got, cwd = run_isolated(self, edition, args)
                    self.assertEqual(out, message)
                    self.assertEqual(got, status)
                    self.assertEqual(os.listdir(cwd), [])


class TrackOutputTest(unittest.TestCase):
    def test_what_a_track_run_prints(self):
        # The notation switch is reported as ever; the track's points are
        # decimal degrees whatever it says.
        for edition in EDITIONS:
            for extra, notation in (([], NOTATION_MM),
                                    (["-f", "Dd"], NOTATION_DD)):
                with self.subTest(edition=edition, extra=extra):
                    run = doubles(self, edition, quick=False)
                    path = write_file(run.dir, "trip.gpx", gpx_text(
                        [(47.31, 8.37), (47.33, 8.41)], "wpt"))
                    out, status = run.run(edition, ["--track", path, "-sc",
                                                    "1000", "--width", "2.5",
                                                    "-md", "t", "--list"] +
                                          extra)
                    self.assertEqual(status, 0)
                    borders = printed_borders(out)
                    self.assertEqual(len(borders), 1)
                    south, west, north, east = map(float, borders[0])
                    self.assertLess(south, 47.31)
                    self.assertLess(west, 8.37)
                    self.assertGreater(north, 47.33)
                    self.assertGreater(east, 8.41)
                    self.assertTrue(out.startswith(
                        notation + b"Track " + path.encode() +
                        b": 2 points, maps within 2.5 km of it.\n" +
                        border_header(b"t/") + b"  Start Latitude="), out)
                    # The finest scale plans its tiles like any other.
                    count = re.search(rb"\nTiles: (\d+)\n$", out)
                    self.assertTrue(count, out[-200:])
                    self.assertGreater(int(count.group(1)), 0)
                    self.assertEqual(run.calls(), [])


if __name__ == "__main__":
    unittest.main()
