"""Which tiles tilegrab fetches, what it names them and what it writes
into maps.txt, worked out here from the grid rules for the settings the
end-to-end tests use, so that a run can be checked tile by tile."""

import math

PI = 3.141592653589793


class Edition:
    def __init__(self, name, diff, multiplier, size, actual_scale):
        self.name = name
        self.diff = diff
        self.multiplier = multiplier
        self.size = size                  # image width and height in pixels
        self.actual_scale = actual_scale  # scale -> scale of names and lines

    def step_base(self, scale):
        return scale * self.diff * self.multiplier

    def lat_step(self, d):
        if self.name == "direct":
            return (d - d / 10.0) * 1.2
        m = d * 1000.0
        return (m - m / 10.0) / 780.0

    def lon_step(self, d, lat):
        divider = 10.0 * self.multiplier / 1.5
        return (d - d / divider) * (1.25 / abs(math.cos(lat * PI / 180)))


def _zoom_scale(snapped):
    """The direct edition's actual scale: the nearest zoom level x 3950."""
    q = int(snapped / 3950)
    levels = (1, 3, 6, 12, 25, 50, 150, 800, 2000, 7000, 12000)
    best = min(levels, key=lambda level: (abs(q - level), level))
    return best * 3950


DIRECT = Edition("direct", 2.8e-06, 1.0, 1332, _zoom_scale)
DIRECT_HIGH = Edition("direct", 2.8e-06, 1.5, 1998, _zoom_scale)   # -r 1
SCRAPE = Edition("scrape", 1e-06, 1.5, 900, lambda snapped: snapped)


def tiles(edition, slat, slon, elat, elon, scale):
    """Tile centres in fetch order, for a scale that is a table entry."""
    d = edition.step_base(edition.actual_scale(scale))
    lat_step = edition.lat_step(d)
    out = []
    lat = slat
    while lat < elat:
        lon = slon
        step = 0.0
        if lon < elon:
            while True:
                lon = lon + step
                if step == 0.0:
                    step = edition.lon_step(d, lat)
                out.append((lat, lon))
                if not lon < elon:
                    break
        lat = lat + lat_step
    return out


def announced(edition, slat, slon, elat, elon, requested):
    """The number of files the download announcement gives."""
    d = edition.step_base(requested)
    lat_step = edition.lat_step(d)
    n = 0
    lat = slat
    while lat < elat:
        if slon < elon:
            lon = slon
            while True:
                n += 1
                lon = lon + edition.lon_step(d, lat)
                if not lon < elon:
                    break
        lat = lat + lat_step
    return n


def tile_name(edition, scale, lat, lon, prefix="m"):
    # round() goes to the even neighbour on halves, as rint does.
    return "%s%d-%.4f-%.4f" % (prefix, round(edition.actual_scale(scale) / 1000.0), lat, lon)


def index_line(edition, scale, lat, lon, prefix="m"):
    return "FRITZ %s.png %d %d %d %.6f %.6f\r\n" % (
        tile_name(edition, scale, lat, lon, prefix), edition.actual_scale(scale),
        edition.size, edition.size, lat, lon)
