"""What the map service answers to one request, apart from the network.

Three kinds of request are served, by path and whatever the host:

  /pub/agent.dll?qscr=..&ID=..&CenP=LAT,LON&Lang=..&Alti=..&Size=W,H&Offs=..
      the image agent: a GIF of W x H pixels centred on LAT, LON;
  /map/browse.cgi?lat=..&lon=..&scale=..&icon=..
      a map page whose image address follows '"http://IMAGEHOST/cs/' and
      holds the size marker "W500H300.gif";
  /cs/latLAT_lonLON_sSCALE_WnnnHmmm.gif
      the page's image, of the size its name gives.

Anything else is 404.  A mode makes the service misbehave for tests.
"""

import re
import urllib.parse
from dataclasses import dataclass, field

import gifenc
import tiles

MODES = ("normal", "404", "500", "garbage", "slow")
SCOPES = ("all", "images")
MAX_SIDE = 4000
GARBAGE = b"\x00\xff this is no GIF image, only garbage \xfe\x01\n" * 32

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


class BadRequest(Exception):
    pass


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


def respond(target, host_header, options):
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
    response = _answer(kind, path, query, options)
    response.host, response.path, response.url, response.query = host, path, url, query
    return response


def _answer(kind, path, query, options):
    if kind == "image" and not _IMAGE_NAME.fullmatch(path[len("/cs/"):]):
        kind = "unknown"
    if kind == "unknown":
        return _text(404, "no such map service address\n", kind)
    affected = options.scope == "all" or kind != "page"
    if affected and options.mode in ("404", "500"):
        return _text(int(options.mode), "map service told to fail with %s\n" % options.mode, kind)
    try:
        if kind == "page":
            response = Response(200, "text/html; charset=us-ascii", _page(query, options.image_host), kind)
        elif options.mode == "garbage":
            response = Response(200, "image/gif", GARBAGE, kind)
        elif kind == "agent":
            response = Response(200, "image/gif", _agent_image(query), kind)
        else:
            response = Response(200, "image/gif", _page_image(path[len("/cs/"):]), kind)
    except BadRequest as err:
        return _text(400, "%s\n" % err, kind)
    if affected and options.mode == "slow":
        response.delay = options.slow_seconds
    return response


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


def _agent_image(query):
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
    lat_span, lon_span = tiles.agent_spans(alti, width, height, lat)
    pixels = tiles.draw(width, height, lat, lon, lat_span, lon_span, tiles.region_colour(lang),
                        ["%s ALTI %d" % (lang or "NO LANG", alti), "%dX%d" % (width, height)])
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


def _page_image(name):
    match = _IMAGE_NAME.fullmatch(name)
    lat, lon = float(match.group(1)), float(match.group(2))
    scale = int(match.group(3))
    width = _side(int(match.group(4)), "image width")
    height = _side(int(match.group(5)), "image height")
    if scale <= 0:
        raise BadRequest("scale must be positive")
    lat_span, lon_span = tiles.page_spans(scale, width, height, lat)
    pixels = tiles.draw(width, height, lat, lon, lat_span, lon_span, tiles.PAGE_COLOUR,
                        ["SCALE 1:%d" % scale, "%dX%d" % (width, height)])
    return gifenc.encode(width, height, tiles.PALETTE, pixels)
