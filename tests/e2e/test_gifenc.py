"""The map service's GIF writer, read back by a textbook decoder and, when
it is built, by the project's gif2png."""

import os
import random
import subprocess
import unittest

import support
import gifenc
import imagecheck
import tiles


def grey(n):
    return [(i, i, i) for i in range(n)]


def noise(seed, n, colours):
    rng = random.Random(seed)
    return bytes(rng.randrange(colours) for _ in range(n))


def runs(seed, n, colours):
    """Runs of random lengths, some far longer than a row."""
    rng = random.Random(seed)
    out = bytearray()
    while len(out) < n:
        out += bytes((rng.randrange(colours),)) * rng.choice((1, 2, 3, 50, 700, 9000))
    return bytes(out[:n])


# (name, width, height, palette, pixels)
CASES = [
    ("one pixel", 1, 1, grey(1), b"\0"),
    ("two colours", 3, 2, grey(2), bytes((0, 1, 1, 0, 0, 1))),
    ("noise fills the table again and again", 200, 150, grey(16), noise(1, 200 * 150, 16)),
    ("noise in 256 colours", 120, 90, grey(256), noise(2, 120 * 90, 256)),
    ("runs across rows", 333, 77, grey(5), runs(3, 333 * 77, 5)),
    ("one colour, 1998 square", 1998, 1998, grey(4), bytes((3,)) * (1998 * 1998)),
    ("one run that outgrows the table", 3000, 3000, grey(2), bytes(3000 * 3000)),
    ("a map tile", 1332, 1332, tiles.PALETTE,
     tiles.draw(1332, 1332, -33.8, -70.6, 0.66, 0.95, tiles.REGION_COLOURS["USA0409"], ["X"])),
]


class EncoderTest(unittest.TestCase):
    def test_decodes_to_the_same_pixels(self):
        for name, w, h, palette, pixels in CASES:
            with self.subTest(name):
                picture = imagecheck.read_gif(gifenc.encode(w, h, palette, pixels))
                self.assertEqual((picture.width, picture.height), (w, h))
                self.assertEqual(picture.palette[:len(palette)], palette)
                self.assertTrue(picture.pixels == pixels, "pixels differ")

    def test_flat_pictures_stay_small(self):
        data = gifenc.encode(1998, 1998, grey(4), bytes((3,)) * (1998 * 1998))
        self.assertLess(len(data), 8000)

    def test_refuses_what_a_gif_cannot_hold(self):
        for w, h, palette, pixels in [(0, 1, grey(2), b""), (70000, 1, grey(2), bytes(70000)),
                                      (2, 2, grey(2), bytes(3)), (1, 1, grey(257), b"\0"),
                                      (1, 1, [], b"\0"), (2, 1, grey(2), b"\0\2")]:
            with self.subTest(w=w, h=h, colours=len(palette)):
                with self.assertRaises(ValueError):
                    gifenc.encode(w, h, palette, pixels)


class Gif2pngReadsItTest(unittest.TestCase):
    """gif2png's own GIF decoder reads the same pixels, and its PNGs in both
    modes pass pngcheck."""

    def test_round_trip_through_gif2png(self):
        gif2png = os.path.join(os.environ.get("TILEGRAB_TOOLS_DIR", ""), "gif2png")
        if not os.access(gif2png, os.X_OK):
            self.skipTest("gif2png is not built (TILEGRAB_TOOLS_DIR)")
        directory = support.workdir(self)
        for i, (name, w, h, palette, pixels) in enumerate(CASES):
            with self.subTest(name):
                gif = os.path.join(directory, "case%d.gif" % i)
                with open(gif, "wb") as f:
                    f.write(gifenc.encode(w, h, palette, pixels))
                expected = imagecheck.Picture(w, h, palette, pixels)
                # Plain mode and -O, each PNG also read by pngcheck, a
                # reader nobody here wrote.
                for mode in ([], ["-O"]):
                    done = subprocess.run([gif2png] + mode + [gif], capture_output=True,
                                          timeout=60)
                    self.assertEqual(done.returncode, 0, done.stderr)
                    png = gif[:-4] + ".png"
                    with open(png, "rb") as f:
                        picture = imagecheck.read_png(f.read())
                    self.assertEqual((picture.width, picture.height), (w, h))
                    self.assertTrue(picture.rgb() == expected.rgb(), "pixels differ")
                    checked = subprocess.run(["pngcheck", "-q", png], capture_output=True,
                                             timeout=60)
                    self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)


if __name__ == "__main__":
    unittest.main()
