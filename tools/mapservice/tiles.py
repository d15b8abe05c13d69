"""The pictures the map service draws: one per tile request.

A tile shows where it lies: its background colour names the map set (the
agent's region code, or the page server's own colour), a graticule with
labelled lines crosses it, a crosshair marks its centre, and a caption
beside the centre gives the centre's coordinates and the request's zoom
level or scale.  The area a tile covers follows tilegrab's own step
rules, so that neighbouring tiles overlap a little as they do on a real
service.
"""

import math

from canvas import Canvas, text_size

WHITE, BLACK, GRID, RED = 0, 1, 2, 3
PALETTE = [
    (255, 255, 255),  # caption box
    (0, 0, 0),        # caption text
    (90, 90, 110),    # graticule and its labels
    (220, 30, 30),    # crosshair
    (214, 238, 200),  # EUR0809
    (250, 232, 184),  # USA0409
    (200, 224, 248),  # WLD0409
    (232, 216, 240),  # map pages' images
    (210, 210, 210),  # a region code the service does not know
    (248, 208, 208),  # a tile drawn anew (the spliced mode's later answers)
]
REGION_COLOURS = {"EUR0809": 4, "USA0409": 5, "WLD0409": 6}
PAGE_COLOUR = 7
UNKNOWN_COLOUR = 8
REDRAWN_COLOUR = 9

# Graticule spacings in degrees, widest first; a tile gets the widest one
# that still draws a few lines across it.
_SPACINGS = (30, 10, 5, 2, 1, 0.5, 0.25, 0.1, 0.05, 0.02, 0.01, 0.005, 0.002, 0.001)
_MIN_LINES = 3


def region_colour(lang):
    return REGION_COLOURS.get(lang, UNKNOWN_COLOUR)


def agent_spans(alti, width, height, lat):
    """Degrees of latitude and longitude an agent tile covers.

    The direct edition steps (d - d/10) * 1.2 in latitude with
    d = 3950 * alti * 2.8e-6 per 1332 pixels; the tile covers d * 1.2."""
    d = 3950 * alti * 2.8e-6
    return d * 1.2 * height / 1332, d * 1.25 * width / 1332 / _cos(lat)


def page_spans(scale, width, height, lat):
    """Degrees covered by a map page's image (900 pixels at 1.5e-6 per
    scale unit in the scrape edition)."""
    d = scale * 1.5e-6
    return d * 1000 / 780 * height / 900, d * 1.25 * width / 900 / _cos(lat)


def _cos(lat):
    return max(abs(math.cos(lat * math.pi / 180)), 0.01)


def _spacing(span):
    for spacing in _SPACINGS:
        if span / spacing >= _MIN_LINES:
            return spacing
    return _SPACINGS[-1]


def _label(value, spacing, positive, negative):
    decimals = len(repr(float(spacing)).split(".")[1].rstrip("0"))
    return "%.*f%s" % (decimals, abs(value), positive if value >= 0 else negative)


def draw(width, height, lat, lon, lat_span, lon_span, colour, caption):
    """A width x height picture centred on lat, lon, as palette indices."""
    canvas = Canvas(width, height, colour)
    line = max(1, min(width, height) // 700)
    small = max(1, min(width, height) // 400)
    big = max(1, min(width, height) // 300)

    lon_left = lon - lon_span / 2
    spacing = _spacing(lon_span)
    labels = []
    for k in range(math.ceil(lon_left / spacing), math.floor((lon_left + lon_span) / spacing) + 1):
        x = round((k * spacing - lon_left) / lon_span * width)
        canvas.column(x, x + line, GRID)
        labels.append((x + 3 * small, 2 * small, _label(k * spacing, spacing, "E", "W")))

    lat_top = lat + lat_span / 2
    spacing = _spacing(lat_span)
    for k in range(math.ceil((lat_top - lat_span) / spacing), math.floor(lat_top / spacing) + 1):
        y = round((lat_top - k * spacing) / lat_span * height)
        canvas.rect(0, y, width, y + line, GRID)
        labels.append((2 * small, y + 3 * small, _label(k * spacing, spacing, "N", "S")))
    for x, y, text in labels:
        canvas.text(x, y, text, small, GRID)

    cx, cy = width // 2, height // 2
    arm = max(width, height) // 12
    thick = max(1, min(width, height) // 400)
    canvas.rect(cx - arm, cy - thick, cx + arm + 1, cy + thick + 1, RED)
    canvas.rect(cx - thick, cy - arm, cx + thick + 1, cy + arm + 1, RED)

    lines = ["%.4f%s %.4f%s" % (abs(lat), "N" if lat >= 0 else "S",
                                abs(lon), "E" if lon >= 0 else "W")] + list(caption)
    pad = 4 * big
    box_w = max(text_size(t, big)[0] for t in lines) + 2 * pad
    step = text_size("", big)[1] + 2 * big
    box_h = len(lines) * step + 2 * pad
    x0, y0 = cx + 2 * thick + pad, cy + 2 * thick + pad
    canvas.rect(x0, y0, x0 + box_w, y0 + box_h, WHITE)
    for i, text in enumerate(lines):
        canvas.text(x0 + pad, y0 + pad + i * step, text, big, BLACK)
    return bytes(canvas.pixels)
