"""What the map service answers to one request, apart from the network.

Three kinds of request are served, by path and whatever the host:

  /pub/agent.dll?qscr=..&ID=..&CenP=LAT,LON&Lang=..&Alti=..&Size=W,H&Offs=..
      the image agent: a GIF of W x H pixels centred on LAT, LON;
  /map/browse.cgi?lat=..&lon=..&scale=..&icon=..
      a map page whose image address follows '"http://IMAGEHOST/cs/' and
      holds the size marker "W500H300.gif";
  /cs/latLAT_lonLON_sSCALE_WnnnHmmm.gif
      the page's image, of the size its name gives.

Anything else is 404.  A mode makes the service misbehave for tests:
404 and 500 fail every request, garbage answers images with what is no
GIF, slow answers late; and the hostile modes, for a client's defences:

  wrong-size          images of another size than asked for;
  endless-page        map pages that never end;
  endless-image       images that never end;
  trickle             one byte of the answer every --slow-seconds;
  silent              the request read, and never an answer;
  spliced             each image's first answer cut short halfway, and
                      every later one a redrawn image, with a Range asked
                      for honoured from it: a client that continues the
                      broken download joins two images into one file;
  junk-after-trailer  a whole image followed by many MB of junk;
  redirect-elsewhere  each image (the agent's, a page's) answered with a
                      302 to the same path on another host, REDIRECT_HOST,
                      whose requests (through the service as a proxy too)
                      get the image itself.
"""

import re
import urllib.parse
from dataclasses import dataclass, field

import gifenc
import tiles

MODES = ("normal", "404", "500", "garbage", "slow", "wrong-size", "endless-page",
         "endless-image", "trickle", "silent", "spliced", "junk-after-trailer",
         "redirect-elsewhere")
# Where redirect-elsewhere sends the images: another name of a loopback
# address, which a client that takes the service for its proxy reaches
# through it like any other host.
REDIRECT_HOST = "127.0.0.2"
SCOPES = ("all", "images")
MAX_SIDE = 4000
GARBAGE = b"\x00\xff this is no GIF image, only garbage \xfe\x01\n" * 32
# What the endless modes send after the page or the image, over and over.
PAGE_FILLER = b"<!-- this map page goes on and on and never ends -->\n" * 1024
IMAGE_FILLER = bytes(range(256)) * 256
# What junk-after-trailer sends after the image's trailer.
JUNK_BYTES = 16 << 20
# The modes that a scope of "images" keeps away from the map pages.
_SPARING_MODES = ("404", "500", "slow", "trickle", "silent")

_RANGE = re.compile(r"bytes=(\d+)-(\d*)")

_IMAGE_NAME = re.compile(
    r"lat(-?\d+(?:\.\d+)?)_lon(-?\d+(?:\.\d+)?)_s(\d+)_W(\d+)H(\d+)\.gif")


@dataclass
class Options:
    image_host: str = "img.example.com"
    mode: str = "normal"
    scope: str = "all"          # "images": the mode spares the map pages
    slow_seconds: float = 3.0


@dataclass
class Response:
    status: int
    content_type: str
    body: bytes
    kind: str                   # agent, page, image or unknown
    host: str = ""
    path: str = ""
    url: str = ""
    query: dict = field(default_factory=dict)
    delay: float = 0.0          # seconds to wait before answering
    # How the body goes out; by default whole, with its Content-Length.
    cut_at: int = None          # only this many bytes of it, then the connection closed
    endless: bytes = None       # after it, this over and over (no Content-Length)
    trickle: float = 0.0        # one byte every this many seconds
    silent: bool = False        # no answer at all, until the service stops
    content_range: str = None   # a 206's Content-Range header
    accept_ranges: bool = False
    location: str = None        # a redirect's Location header


class BadRequest(Exception):
    pass


@dataclass
class Drawing:
    """How an image departs from the one asked for."""
    wrong_size: bool = False    # two thirds of each side asked for
    redrawn: bool = False       # another picture of the same place and size, all through

    def size(self, width, height):
        if self.wrong_size:
            return max(1, width * 2 // 3), max(1, height * 2 // 3)
        return width, height

    def colour(self, colour):
        return tiles.REDRAWN_COLOUR if self.redrawn else colour

    def caption(self, lines):
        return lines + ["REDRAWN"] if self.redrawn else lines


def split_target(target, host_header):
    """(url, host, path, query string) of a request target.

    A client that takes the service for a proxy sends the absolute form
    (http://host/path?query); a plain client sends the path alone and
    names the host in its Host header."""
    parts = urllib.parse.urlsplit(target)
    if parts.scheme and parts.netloc:
        host = parts.hostname or ""
        return target, host, parts.path, parts.query
    host_header = host_header or ""
    try:
        host = urllib.parse.urlsplit("//" + host_header).hostname or ""
    except ValueError:
        host = ""
    return "http://%s%s" % (host_header, target), host, parts.path, parts.query


def parse_query(query):
    """Keys in their order; a repeated key keeps all its values in a list."""
    result = {}
    for key, value in urllib.parse.parse_qsl(query, keep_blank_values=True):
        if key in result:
            old = result[key]
            result[key] = (old if isinstance(old, list) else [old]) + [value]
        else:
            result[key] = value
    return result


def respond(target, host_header, options, earlier=0, range_header=None):
    """The answer to one request; earlier: how many requests for the same
    target came before it; range_header: its Range header, if any."""
    url, host, path, query_text = split_target(target, host_header)
    query = parse_query(query_text)
    if path == "/pub/agent.dll":
        kind = "agent"
    elif path == "/map/browse.cgi":
        kind = "page"
    elif path.startswith("/cs/"):
        kind = "image"
    else:
        kind = "unknown"
    if options.mode == "redirect-elsewhere" and kind in ("agent", "image") and \
            host != REDIRECT_HOST:
        response = _text(302, "moved to another host\n", kind)
        response.location = "http://%s%s%s" % (REDIRECT_HOST, path,
                                               "?" + query_text if query_text else "")
    else:
        response = _answer(kind, path, query, options, earlier, range_header)
    response.host, response.path, response.url, response.query = host, path, url, query
    return response


def _answer(kind, path, query, options, earlier, range_header):
    if kind == "image" and not _IMAGE_NAME.fullmatch(path[len("/cs/"):]):
        kind = "unknown"
    if kind == "unknown":
        return _text(404, "no such map service address\n", kind)
    mode = options.mode
    if options.scope == "images" and kind == "page" and mode in _SPARING_MODES:
        mode = "normal"
    if mode in ("404", "500"):
        return _text(int(mode), "map service told to fail with %s\n" % mode, kind)
    # The picture of a spliced image's later answers differs from its first.
    drawing = Drawing(wrong_size=mode == "wrong-size", redrawn=mode == "spliced" and earlier > 0)
    try:
        if kind == "page":
            response = Response(200, "text/html; charset=us-ascii", _page(query, options.image_host), kind)
        elif mode == "garbage":
            response = Response(200, "image/gif", GARBAGE, kind)
        elif kind == "agent":
            response = Response(200, "image/gif", _agent_image(query, drawing), kind)
        else:
            response = Response(200, "image/gif", _page_image(path[len("/cs/"):], drawing), kind)
    except BadRequest as err:
        return _text(400, "%s\n" % err, kind)
    _misbehave(response, mode, options.slow_seconds, earlier, range_header)
    return response


def _misbehave(response, mode, seconds, earlier, range_header):
    """Makes an answer what the mode sends instead."""
    image = response.kind != "page"
    if mode == "slow":
        response.delay = seconds
    elif mode == "endless-page" and not image:
        response.endless = PAGE_FILLER
    elif mode == "endless-image" and image:
        response.endless = IMAGE_FILLER
    elif mode == "junk-after-trailer" and image:
        response.body += _junk()
    elif mode == "trickle":
        response.trickle = seconds
    elif mode == "silent":
        response.silent = True
    elif mode == "spliced" and image:
        response.accept_ranges = True
        if earlier == 0:
            # Halfway, at a multiple of 256 bytes: there the first answer's
            # data sub-blocks (a length byte, then 255 bytes) meet the
            # first of the next answer's, so that in a file holding the
            # broken answer and then the whole next one the blocks run on
            # to a trailer at the file's end as one image's do.
            response.cut_at = len(response.body) // 2 // 256 * 256
        else:
            _honour_range(response, range_header)


def _honour_range(response, range_header):
    """A 206 with the part of the body that a "bytes=N-" Range asks for."""
    match = _RANGE.fullmatch((range_header or "").strip())
    if not match:
        return
    size = len(response.body)
    first = int(match.group(1))
    last = min(int(match.group(2)), size - 1) if match.group(2) else size - 1
    if first > last:
        return
    response.status = 206
    response.content_range = "bytes %d-%d/%d" % (first, last, size)
    response.body = response.body[first:last + 1]


_junk_cache = []


def _junk():
    if not _junk_cache:
        pattern = b"\x17junk after the trailer, no part of any image\xe9\n"
        _junk_cache.append((pattern * (JUNK_BYTES // len(pattern) + 1))[:JUNK_BYTES])
    return _junk_cache[0]


def _text(status, text, kind):
    return Response(status, "text/plain; charset=us-ascii", text.encode("ascii"), kind)


def _one(query, key):
    value = query.get(key)
    if value is None:
        raise BadRequest("missing query key %s" % key)
    if isinstance(value, list):
        raise BadRequest("query key %s given more than once" % key)
    return value


def _number(text, what, convert=float):
    try:
        value = convert(text)
    except ValueError:
        raise BadRequest("%s is no number: %r" % (what, text)) from None
    if convert is float and not -1e6 < value < 1e6:
        raise BadRequest("%s out of range: %r" % (what, text))
    return value


def _pair(text, what, convert):
    parts = text.split(",")
    if len(parts) != 2:
        raise BadRequest("%s must be two numbers separated by a comma: %r" % (what, text))
    return _number(parts[0], what, convert), _number(parts[1], what, convert)


def _side(value, what):
    if not 1 <= value <= MAX_SIDE:
        raise BadRequest("%s must lie between 1 and %d pixels" % (what, MAX_SIDE))
    return value


def _agent_image(query, drawing=Drawing()):
    lat, lon = _pair(_one(query, "CenP"), "CenP", float)
    width, height = _pair(_one(query, "Size"), "Size", int)
    _side(width, "Size width")
    _side(height, "Size height")
    alti = _number(_one(query, "Alti"), "Alti", int)
    if alti <= 0:
        raise BadRequest("Alti must be positive")
    lang = query.get("Lang", "")
    if isinstance(lang, list):
        raise BadRequest("query key Lang given more than once")
    width, height = drawing.size(width, height)
    lat_span, lon_span = tiles.agent_spans(alti, width, height, lat)
    pixels = tiles.draw(width, height, lat, lon, lat_span, lon_span,
                        drawing.colour(tiles.region_colour(lang)),
                        drawing.caption(["%s ALTI %d" % (lang or "NO LANG", alti),
                                         "%dX%d" % (width, height)]))
    return gifenc.encode(width, height, tiles.PALETTE, pixels)


def image_name(lat, lon, scale):
    return "lat%.6f_lon%.6f_s%d_W500H300.gif" % (lat, lon, scale)


def _page(query, image_host):
    lat = _number(_one(query, "lat"), "lat")
    lon = _number(_one(query, "lon"), "lon")
    scale = _number(_one(query, "scale"), "scale", int)
    if not 0 < scale < 2 ** 31:
        raise BadRequest("scale must be a positive 32-bit number")
    address = "http://%s/cs/%s" % (image_host, image_name(lat, lon, scale))
    return ("<!DOCTYPE html>\n<html><head><title>Map at %.6f, %.6f, 1:%d</title></head>\n"
            "<body>\n<h1>Map at %.6f, %.6f</h1>\n"
            "<p><img src=\"%s\" width=\"500\" height=\"300\" alt=\"map\"></p>\n"
            "</body></html>\n" % (lat, lon, scale, lat, lon, address)).encode("ascii")


def _page_image(name, drawing=Drawing()):
    match = _IMAGE_NAME.fullmatch(name)
    lat, lon = float(match.group(1)), float(match.group(2))
    scale = int(match.group(3))
    width = _side(int(match.group(4)), "image width")
    height = _side(int(match.group(5)), "image height")
    if scale <= 0:
        raise BadRequest("scale must be positive")
    width, height = drawing.size(width, height)
    lat_span, lon_span = tiles.page_spans(scale, width, height, lat)
    pixels = tiles.draw(width, height, lat, lon, lat_span, lon_span,
                        drawing.colour(tiles.PAGE_COLOUR),
                        drawing.caption(["SCALE 1:%d" % scale, "%dX%d" % (width, height)]))
    return gifenc.encode(width, height, tiles.PALETTE, pixels)
