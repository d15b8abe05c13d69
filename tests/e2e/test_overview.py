"""tilegrab-overview on what both editions fetched end to end: the demo's
area through the map service, then one picture of each maps directory,
checked against where the service says each tile lies."""

import os
import subprocess
import unittest

import support  # first: it puts the map service's modules on the path
import imagecheck
import tiles

# The demo's run: 40 km around 47 N, 8 E at 1:300000.
DEMO_ARGS = ["-f", "Dd", "-la", "47", "-lo", "8", "-a", "40", "-sc", "300000", "-p"]
WIDTH = 1600
CROSSHAIR = tiles.PALETTE[tiles.RED]
MISSING = (230, 0, 0)
# What the picture's margin holds: its white, the lettering's black, the
# grid's blue ticks.
MARGIN_COLOURS = {(255, 255, 255), (0, 0, 0), (40, 90, 200)}
GROUNDS = {"direct": tiles.PALETTE[tiles.REGION_COLOURS["EUR0809"]],
           "scrape": tiles.PALETTE[tiles.PAGE_COLOUR]}


def overview_program():
    path = os.path.join(os.environ.get("TILEGRAB_TOOLS_DIR", ""), "tilegrab-overview")
    if not os.access(path, os.X_OK):
        raise RuntimeError("no tilegrab-overview in TILEGRAB_TOOLS_DIR: build the "
                           "project's tools first")
    return path


def index_entries(maps_dir):
    """(name, scale, size, lat, lon) of each line of maps.txt."""
    with open(os.path.join(maps_dir, "maps.txt"), encoding="ascii", newline="") as index:
        lines = index.read().split("\r\n")
    assert lines[-1] == "", "maps.txt does not end with CR LF"
    out = []
    for line in lines[:-1]:
        keyword, name, scale, width, height, lat, lon = line.split(" ")
        assert keyword == "FRITZ" and width == height, line
        out.append((name, int(scale), int(width), float(lat), float(lon)))
    return out


def ground(edition, scale, size, lat):
    """Degrees of latitude and longitude the service drew the tile over."""
    if edition == "direct":
        return tiles.agent_spans(scale // 3950, size, size, lat)
    return tiles.page_spans(scale, size, size, lat)


class Picture:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.width, self.height, self.rgb = imagecheck.read_rgb_png(f.read())

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i:i + 3])

    def map_area(self):
        """(left, top, right, bottom) of the map in its margins: the first
        and last pixels of the middle row and column that no margin has."""
        def on_map(x, y):
            return self.at(x, y) not in MARGIN_COLOURS
        row = [x for x in range(self.width) if on_map(x, self.height // 2)]
        column = [y for y in range(self.height) if on_map(row[len(row) // 2], y)]
        return row[0], column[0], row[-1] + 1, column[-1] + 1

    def count_around(self, x, y, radius, colour):
        return sum(self.at(px, py) == colour
                   for py in range(max(0, y - radius), min(self.height, y + radius + 1))
                   for px in range(max(0, x - radius), min(self.width, x + radius + 1)))


class Placement:
    """Where the picture should put each tile of a maps directory."""

    def __init__(self, edition, entries):
        self.boxes = []
        for name, scale, size, lat, lon in entries:
            lat_span, lon_span = ground(edition, scale, size, lat)
            self.boxes.append((name, lat - lat_span / 2, lat + lat_span / 2,
                               lon - lon_span / 2, lon + lon_span / 2))
        self.south = min(b[1] for b in self.boxes)
        self.north = max(b[2] for b in self.boxes)
        self.west = min(b[3] for b in self.boxes)
        self.east = max(b[4] for b in self.boxes)
        self.scale = WIDTH / max(self.east - self.west, self.north - self.south)
        self.left = 0  # the map's corner in the picture
        self.top = 0

    def point(self, box, across, down):
        """The pixel at fractions of a tile's width and height from its
        north-west corner."""
        _name, south, north, west, east = box
        lon = west + across * (east - west)
        lat = north - down * (north - south)
        return (self.left + int((lon - self.west) * self.scale),
                self.top + int((self.north - lat) * self.scale))


class OverviewTest(unittest.TestCase):
    def fetch(self, edition):
        work = support.workdir(self)
        tools = support.Tools(work)
        with support.MapService(work, "--image-host", support.IMAGE_HOST) as service:
            run = support.run_tilegrab(edition, tools, service.proxy, work, DEMO_ARGS)
        self.assertEqual(run.status, 0, run.stdout + run.stderr)
        return run.maps_dir

    def overview(self, maps_dir):
        completed = subprocess.run([overview_program(), maps_dir], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                   timeout=support.RUN_TIMEOUT)
        return completed.returncode, completed.stdout.decode(), completed.stderr.decode()

    def test_both_editions_tiles_at_their_places(self):
        for edition in ("direct", "scrape"):
            with self.subTest(edition=edition):
                maps_dir = self.fetch(edition)
                entries = index_entries(maps_dir)
                self.assertEqual(len(entries), 6)
                place = Placement(edition, entries)

                status, out, err = self.overview(maps_dir)
                self.assertEqual((status, err), (0, ""))
                self.assertEqual(out, "%s/overview.png: 6 tiles drawn, 0 missing, 0 unreadable; "
                                 "latitude %.4f to %.4f, longitude %.4f to %.4f\n"
                                 % (maps_dir, place.south, place.north, place.west, place.east))
                picture = Picture(os.path.join(maps_dir, "overview.png"))
                left, top, right, bottom = picture.map_area()
                self.assertEqual(right - left, WIDTH)
                self.assertEqual(bottom - top,
                                 round((place.north - place.south) * place.scale))
                place.left, place.top = left, top
                for box in place.boxes:
                    # The service's crosshair at the tile's centre, and its
                    # ground colour in the tile's north-west quarter.
                    x, y = place.point(box, 0.5, 0.5)
                    self.assertGreater(picture.count_around(x, y, 2, CROSSHAIR), 0, box[0])
                    x, y = place.point(box, 0.25, 0.25)
                    self.assertGreater(picture.count_around(x, y, 3, GROUNDS[edition]), 30,
                                       box[0])

                # A tile gone from the directory is a marked empty frame.
                gone = place.boxes[4]
                os.remove(os.path.join(maps_dir, gone[0]))
                status, out, err = self.overview(maps_dir)
                self.assertEqual(status, 0, err)
                self.assertIn(": 5 tiles drawn, 1 missing, 0 unreadable; ", out)
                self.assertIn(gone[0] + ": No such file or directory\n", err)
                picture = Picture(os.path.join(maps_dir, "overview.png"))
                x, y = place.point(gone, 0.5, 0.5)
                self.assertGreater(picture.count_around(x, y, 1, MISSING), 0)
                self.assertEqual(picture.count_around(x, y, 2, CROSSHAIR), 0)
                x, y = place.point(gone, 0.25, 0.25)
                self.assertGreater(picture.count_around(x, y, 1, MISSING), 0)


if __name__ == "__main__":
    unittest.main()
