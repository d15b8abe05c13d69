"""GIF writer for flat-coloured pictures, in pure Python.

A map tile is mostly long runs of one colour (background, graticule
lines, a few letters), so the LZW coder works on runs rather than on
pixels: every code it sends stands for a run of one colour.  The decoder
builds its string table from the codes it reads (each new entry is the
previous string plus the first pixel of the current one); the encoder
keeps the same table, but remembers only the entries that are runs of
one colour.  Those always form the lengths 1..n of each colour, so a run
is sent as a few long codes instead of one code per pixel, and a
1998x1998 tile takes a fraction of a second.
"""

import re
import struct

_MAX_CODES = 4096
_run_patterns = {}


def _run_pattern(colours):
    """A pattern that matches one run of one colour: "a+|b+|...".

    Faster than a back reference by far on long runs."""
    pattern = _run_patterns.get(colours)
    if pattern is None:
        pattern = re.compile(b"|".join(re.escape(bytes((i,))) + b"+" for i in range(colours)))
        _run_patterns[colours] = pattern
    return pattern


def encode(width, height, palette, pixels):
    """Returns a GIF89a file holding one picture.

    palette: list of (r, g, b) tuples, at most 256.
    pixels: bytes of width * height palette indices, row by row.
    """
    if not (1 <= width <= 0xFFFF and 1 <= height <= 0xFFFF):
        raise ValueError("GIF size must be 1..65535 on each side")
    if len(pixels) != width * height:
        raise ValueError("pixel count does not match the size")
    if not 1 <= len(palette) <= 256:
        raise ValueError("a GIF palette holds 1 to 256 colours")
    bits = max(2, (len(palette) - 1).bit_length())
    if bytes(pixels).translate(None, bytes(range(len(palette)))):
        raise ValueError("pixel index beyond the palette")
    table = bytearray()
    for r, g, b in palette:
        table += bytes((r, g, b))
    table += bytes(3 * ((1 << bits) - len(palette)))

    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", width, height, 0x80 | ((bits - 1) << 4) | (bits - 1), 0, 0)
    out += table
    out += b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0)
    out.append(bits)
    data = _lzw(pixels, bits, _run_pattern(len(palette)))
    for i in range(0, len(data), 255):
        block = data[i:i + 255]
        out.append(len(block))
        out += block
    out += b"\x00\x3b"
    return bytes(out)


def _lzw(pixels, min_size, run_pattern):
    clear = 1 << min_size
    end = clear + 1
    out = bytearray()
    acc = 0      # bits not yet written, least significant first
    nacc = 0

    size = min_size + 1
    next_code = clear + 2
    runs = {}    # colour -> codes of the runs 1..n of it (index 0 unused)
    prev_colour = -1
    prev_len = 0  # 0: nothing sent since the last clear code

    acc |= clear << nacc
    nacc += size
    for m in run_pattern.finditer(pixels):
        colour = pixels[m.start()]
        left = m.end() - m.start()
        while left:
            codes = runs.get(colour)
            if codes is None:
                codes = runs[colour] = [0, colour]
            longest = len(codes) - 1
            if prev_colour == colour and prev_len == longest and longest < left:
                # The code not yet in the table: the decoder reads it as
                # the previous string plus its own first pixel, one longer.
                code = next_code
                length = longest + 1
            else:
                length = longest if longest < left else left
                code = codes[length]
            acc |= code << nacc
            nacc += size
            while nacc >= 8:
                out.append(acc & 0xFF)
                acc >>= 8
                nacc -= 8
            if prev_len:
                # The decoder adds previous string + this string's first
                # pixel; keep it when it is a new, longer run.
                if prev_colour == colour and prev_len == longest:
                    codes.append(next_code)
                next_code += 1
                if next_code == 1 << size and size < 12:
                    size += 1
                if next_code >= _MAX_CODES - 1:
                    # Full table: start over.  Sent one entry early, as
                    # the classic encoders do, so that no decoder ever
                    # needs a thirteenth bit.
                    acc |= clear << nacc
                    nacc += size
                    size = min_size + 1
                    next_code = clear + 2
                    runs = {}
                    prev_colour = -1
                    prev_len = 0
                    left -= length
                    continue
            prev_colour = colour
            prev_len = length
            left -= length
    acc |= end << nacc
    nacc += size
    while nacc > 0:
        out.append(acc & 0xFF)
        acc >>= 8
        nacc -= 8
    return bytes(out)
