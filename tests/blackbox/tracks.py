"""What the track tests share: GPX files, the borders a run prints, index
lines, and the ground a tile shows, measured as the program measures it.
"""
import math
import os
import re

KM_PER_DEGREE = 111.52653920243766

# Degrees of step base per unit of the scale in an index line, and how tall
# a tile's ground is in step bases: the grid rules of each edition at its
# start resolution.
STEP_BASE_PER_SCALE = {"direct": 2.8e-06, "scrape": 1e-06 * 1.5}
HEIGHT_FACTOR = {"direct": 1.2, "scrape": 1000.0 / 780.0}

BORDERS = re.compile(rb"  Start Latitude=(\S+),  Start Longitude=(\S+) "
                     rb"End Latitude=(\S+) End Longitude=(\S+)    ")


def gpx_text(points, element="trkpt"):
    """A GPX 1.1 file of `points` [(lat, lon)], as one track segment, or as
    way points with element="wpt"."""
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<gpx version="1.1" creator="tilegrab tests" '
             'xmlns="http://www.topografix.com/GPX/1/1">']
    body = ['<%s lat="%.6f" lon="%.6f"/>' % (element, lat, lon)
            for lat, lon in points]
    if element == "trkpt":
        body = ["<trk><trkseg>"] + body + ["</trkseg></trk>"]
    return "\n".join(lines + body + ["</gpx>", ""])


def write_file(directory, name, data):
    path = os.path.join(directory, name)
    with open(path, "wb" if isinstance(data, bytes) else "w") as f:
        f.write(data)
    return path


def printed_borders(out):
    """The borders of every coordinate line a run printed, as the strings
    it printed: [(south, west, north, east)]."""
    return [tuple(m.decode() for m in match)
            for match in BORDERS.findall(out)]


def border_args(borders):
    south, west, north, east = borders
    return ["-f", "Dd", "-sla", south, "-slo", west, "-ela", north,
            "-elo", east]


def index_lines(data):
    """The lines of a map index, CR LF taken off."""
    lines = data.split(b"\r\n")
    assert lines.pop() == b"", data
    return lines


class Tile:
    """One index line: its bytes, name, scale and centre."""

    def __init__(self, line):
        fields = line.split(b" ")
        self.line = line
        self.name = fields[1]
        self.scale = int(fields[2])
        self.lat = float(fields[5])
        self.lon = float(fields[6])


def footprint(edition, tile):
    """(south, north, west, east) of the ground a tile shows: as tall as
    its latitude step and as wide as its row's longitude step without the
    overlap."""
    base = tile.scale * STEP_BASE_PER_SCALE[edition]
    half_height = base * HEIGHT_FACTOR[edition] / 2
    half_width = base * (1.25 / abs(math.cos(math.radians(tile.lat)))) / 2
    return (tile.lat - half_height, tile.lat + half_height,
            tile.lon - half_width, tile.lon + half_width)


def km_to_parallel(rect, lat, west, east):
    """Distance in km from a rectangle to the part of the parallel `lat`
    from `west` to `east` (a point when they are equal), in the plane
    around the rectangle's centre, where a parallel is a straight line."""
    south, north, r_west, r_east = rect
    x_per_degree = KM_PER_DEGREE * abs(
        math.cos(math.radians((south + north) / 2)))
    dy = max(south - lat, 0.0, lat - north) * KM_PER_DEGREE
    dx = max(r_west - east, 0.0, west - r_east) * x_per_degree
    return math.hypot(dx, dy)


def inside(rect, lat, lon):
    south, north, west, east = rect
    return south <= lat <= north and west <= lon <= east


def offset(lat, lon, km, degrees):
    """The point `km` from (lat, lon) in the direction `degrees` (0 east,
    90 north)."""
    a = math.radians(degrees)
    return (lat + km * math.sin(a) / KM_PER_DEGREE,
            lon + km * math.cos(a) /
            (KM_PER_DEGREE * abs(math.cos(math.radians(lat)))))


def is_subsequence(part, whole):
    rest = iter(whole)
    return all(any(x == y for y in rest) for x in part)
