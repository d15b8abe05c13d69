"""Readers for the test suite: GIF and PNG files down to palette indices.

Plain textbook decoders, written apart from the map service's encoder so
that they check it rather than mirror it.  They read what the service and
gif2png write: a GIF's first image, and 8-bit-or-less palette PNGs; and
the 8-bit RGB PNGs tilegrab-overview writes.
"""

import struct
import zlib


class Picture:
    def __init__(self, width, height, palette, pixels, transparent=None):
        self.width = width
        self.height = height
        self.palette = palette          # list of (r, g, b)
        self.pixels = pixels            # bytes, one palette index per pixel
        self.transparent = transparent  # palette index or None

    def rgb(self):
        """The picture as r, g, b bytes, to compare across palettes."""
        table = [bytes(c) for c in self.palette]
        table += [b"\0\0\0"] * (256 - len(table))
        planes = [bytes(c[i] for c in table) for i in range(3)]
        r, g, b = (self.pixels.translate(p) for p in planes)
        out = bytearray(3 * len(self.pixels))
        out[0::3] = r
        out[1::3] = g
        out[2::3] = b
        return bytes(out)


def read_gif(data):
    if data[:6] not in (b"GIF87a", b"GIF89a"):
        raise ValueError("not a GIF")
    width, height, flags, _bg, _aspect = struct.unpack("<HHBBB", data[6:13])
    pos = 13
    palette = []
    if flags & 0x80:
        n = 2 << (flags & 7)
        palette = [tuple(data[pos + 3 * i:pos + 3 * i + 3]) for i in range(n)]
        pos += 3 * n
    transparent = None
    while True:
        kind = data[pos]
        if kind == 0x21:                    # extension
            label = data[pos + 1]
            pos += 2
            first = True
            while data[pos]:
                if label == 0xF9 and first and data[pos + 1] & 1:
                    transparent = data[pos + 4]
                first = False
                pos += data[pos] + 1
            pos += 1
        elif kind == 0x2C:                  # image
            break
        else:
            raise ValueError("no image in the GIF")
    left, top, w, h, iflags = struct.unpack("<HHHHB", data[pos + 1:pos + 10])
    pos += 10
    if iflags & 0x80:
        n = 2 << (iflags & 7)
        palette = [tuple(data[pos + 3 * i:pos + 3 * i + 3]) for i in range(n)]
        pos += 3 * n
    if iflags & 0x40:
        raise ValueError("interlaced GIFs are not read here")
    if (left, top, w, h) != (0, 0, width, height):
        raise ValueError("the image does not fill the screen")
    min_size = data[pos]
    pos += 1
    stream = bytearray()
    while data[pos]:
        stream += data[pos + 1:pos + 1 + data[pos]]
        pos += data[pos] + 1
    pixels = _lzw_decode(bytes(stream), min_size, w * h)
    return Picture(w, h, palette, pixels, transparent)


def _lzw_decode(stream, min_size, count):
    clear = 1 << min_size
    end = clear + 1
    out = bytearray()
    bitpos = 0
    total = len(stream) * 8
    size = min_size + 1
    table = []
    prev = None
    padded = stream + b"\0\0\0"
    while True:
        if bitpos + size > total:
            raise ValueError("LZW data ends without an end code")
        at = bitpos >> 3
        word = padded[at] | padded[at + 1] << 8 | padded[at + 2] << 16
        code = (word >> (bitpos & 7)) & ((1 << size) - 1)
        bitpos += size
        if code == clear:
            table = [bytes((i,)) for i in range(clear)] + [b"", b""]
            size = min_size + 1
            prev = None
            continue
        if code == end:
            break
        if not table:
            raise ValueError("LZW data does not start with a clear code")
        if prev is None:
            if code >= clear:
                raise ValueError("first code after a clear is no colour")
            entry = table[code]
        else:
            if code < len(table):
                entry = table[code]
            elif code == len(table):
                entry = prev + prev[:1]
            else:
                raise ValueError("LZW code %d beyond the table" % code)
            if len(table) < 4096:
                table.append(prev + entry[:1])
            if len(table) == 1 << size and size < 12:
                size += 1
        out += entry
        prev = entry
    if len(out) != count:
        raise ValueError("GIF holds %d pixels, not %d" % (len(out), count))
    return bytes(out)


PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_header(data):
    """(width, height, bit depth, colour type) from a PNG's IHDR chunk."""
    if data[:8] != PNG_SIGNATURE:
        raise ValueError("no PNG signature")
    length, kind = struct.unpack(">I4s", data[8:16])
    if kind != b"IHDR" or length != 13:
        raise ValueError("the PNG does not start with IHDR")
    width, height, depth, colour, _c, _f, _i = struct.unpack(">IIBBBBB", data[16:29])
    return width, height, depth, colour


def _chunks(data):
    """(kind, body) of each chunk up to IEND, CRCs checked."""
    pos = 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]
        if zlib.crc32(kind + body) != crc:
            raise ValueError("bad CRC in chunk %r" % kind)
        if kind == b"IEND":
            return
        yield kind, body
        pos += 12 + length


def read_rgb_png(data):
    """(width, height, r g b bytes row by row) of an 8-bit RGB PNG."""
    width, height, depth, colour = png_header(data)
    if colour != 2 or depth != 8:
        raise ValueError("not an 8-bit RGB PNG")
    if data[28] != 0:
        raise ValueError("interlaced PNGs are not read here")
    idat = b"".join(body for kind, body in _chunks(data) if kind == b"IDAT")
    rows = _unfilter(zlib.decompress(idat), 3 * width, height, bpp=3)
    return width, height, b"".join(rows)


def read_png(data):
    width, height, depth, colour = png_header(data)
    if colour != 3 or depth not in (1, 2, 4, 8):
        raise ValueError("not a palette PNG")
    if data[28] != 0:
        raise ValueError("interlaced PNGs are not read here")
    palette = []
    alpha = b""
    idat = bytearray()
    for kind, body in _chunks(data):
        if kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"tRNS":
            alpha = body
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(bytes(idat))
    stride = (width * depth + 7) // 8
    rows = _unfilter(raw, stride, height)
    pixels = bytearray()
    for row in rows:
        pixels += _unpack(row, depth, width)
    transparent = None
    zeros = [i for i, a in enumerate(alpha) if a == 0]
    if zeros:
        transparent = zeros[0]
    return Picture(width, height, palette, bytes(pixels), transparent)


def _unfilter(raw, stride, height, bpp=1):
    """The rows of a non-interlaced image; `bpp` bytes make a pixel (one
    for bit depths up to 8)."""
    rows = []
    prior = bytes(stride)
    pos = 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 0xFF
        elif kind == 2:
            line = bytearray((a + b) & 0xFF for a, b in zip(line, prior))
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prior[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = prior[i]
                c = prior[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        elif kind != 0:
            raise ValueError("unknown PNG filter %d" % kind)
        line = bytes(line)
        rows.append(line)
        prior = line
    return rows


def _unpack(row, depth, width):
    if depth == 8:
        return row[:width]
    per = 8 // depth
    mask = (1 << depth) - 1
    out = bytearray()
    for byte in row:
        for k in range(per):
            out.append((byte >> (8 - depth * (k + 1))) & mask)
    return bytes(out[:width])
