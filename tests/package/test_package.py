"""The Debian package of each edition this tree packages, built as
`make package` builds it: dpkg-deb shows the right fields and files, and
unpacked into a scratch folder its own tilegrab, under the emulator in a
cross build, fetches the demo area with its own gif2png, every tile
indexed.  The package holds exactly what `make install-*` stages."""

import gzip
import os
import re
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))

import support  # noqa: E402 (found through the path above)
import harness  # noqa: E402 (put on the path by support)
import imagecheck  # noqa: E402
import elf  # noqa: E402

ROOT = support.ROOT
BUILD_DIR = os.environ.get("TILEGRAB_BUILD_DIR", "")
EDITIONS = os.environ.get("TILEGRAB_PACKAGE_EDITIONS", "").split()
ARCH = os.environ.get("TILEGRAB_DEB_ARCH", "")
COMPANIONS = os.environ.get("TILEGRAB_COMPANIONS", "").split()
STATIC = os.environ.get("TILEGRAB_STATIC", "") == "ON"
MANUAL_PAGES = sorted(name for name in os.listdir(os.path.join(ROOT, "man"))
                      if name.endswith(".1"))
# The image requests of a tile, by edition.
TILE_REQUEST = {"direct": "agent", "scrape": "image"}


def project_version():
    path = os.path.join(BUILD_DIR, "generated", "build_settings.h")
    with open(path, encoding="utf-8") as header:
        return re.search(r'#define TILEGRAB_VERSION "([^"]+)"', header.read()).group(1)


def dpkg_deb(*args):
    return subprocess.run(["dpkg-deb"] + list(args), check=True, timeout=60,
                          stdout=subprocess.PIPE).stdout.decode("utf-8")


class PackageTest(unittest.TestCase):
    def setUp(self):
        if not (BUILD_DIR and EDITIONS and ARCH):
            raise RuntimeError("TILEGRAB_BUILD_DIR, TILEGRAB_PACKAGE_EDITIONS and "
                               "TILEGRAB_DEB_ARCH are not set; run the tests through ctest")

    def test_each_package_fetches_the_demo_area(self):
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                work = support.workdir(self)
                deb = self.build(edition, work)
                self.check_fields(deb, edition)
                self.check_contents(deb)
                root = os.path.join(work, "root")
                dpkg_deb("-x", deb, root)
                self.check_programs(root)
                self.check_manual_pages(root)
                self.check_demo(edition, root, work)

    def build(self, edition, work):
        done = subprocess.run(["sh", os.path.join(ROOT, "scripts", "make-deb"), BUILD_DIR,
                               edition, os.path.join(work, "dist")],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        deb = done.stdout.decode().strip()
        self.assertEqual(os.path.basename(deb),
                         "tilegrab_%s_%s.deb" % (project_version(), ARCH))
        return deb

    def check_fields(self, deb, edition):
        fields = dict(re.findall(r"^([A-Za-z-]+): (.*)$", dpkg_deb("--field", deb), re.M))
        self.assertEqual(fields["Package"], "tilegrab")
        self.assertEqual(fields["Version"], project_version())
        self.assertEqual(fields["Architecture"], ARCH)
        self.assertEqual(fields["Depends"], "wget")
        self.assertIn("(%s edition)" % edition, fields["Description"])
        self.assertTrue(fields["Maintainer"])
        self.assertGreater(int(fields["Installed-Size"]), 0)

    def check_contents(self, deb):
        files = {}
        for line in dpkg_deb("--contents", deb).splitlines():
            mode, owner, _size, _date, _time, path = line.split(None, 5)
            self.assertEqual(owner, "root/root", line)
            if not mode.startswith("d"):
                files[path] = mode
        expected = {"./usr/bin/" + name: "-rwxr-xr-x" for name in ["tilegrab"] + COMPANIONS}
        expected.update({"./usr/share/man/man1/%s.gz" % page: "-rw-r--r--"
                         for page in MANUAL_PAGES})
        self.assertEqual(files, expected)

    def check_programs(self, root):
        # The tree's own tilegrab names the machine the programs are for.
        machine = elf.Elf(os.environ[harness.PROGRAM_VARIABLES["direct"]]).machine
        for name in ["tilegrab"] + COMPANIONS:
            program = elf.Elf(os.path.join(root, "usr", "bin", name))
            self.assertEqual(program.machine, machine, name)
            self.assertTrue(program.stripped, name + " is not stripped")
            if STATIC:
                self.assertTrue(program.static, name + " is not linked statically")

    def check_manual_pages(self, root):
        for page in MANUAL_PAGES:
            with gzip.open(os.path.join(root, "usr", "share", "man", "man1", page + ".gz")) as f:
                packed = f.read()
            with open(os.path.join(ROOT, "man", page), "rb") as f:
                self.assertEqual(packed, f.read(), page)

    def check_demo(self, edition, root, work):
        """`make demo`'s area: 40 km around 47 N 8 E at 1:300000."""
        tools = support.Tools(work, gif2png=os.path.join(root, "usr", "bin", "gif2png"))
        maps = os.path.join(work, "maps")
        with support.MapService(work, "--image-host", support.IMAGE_HOST) as service:
            done = subprocess.run(
                harness.emulator() + [os.path.join(root, "usr", "bin", "tilegrab"), "-f", "Dd",
                                      "-la", "47", "-lo", "8", "-a", "40", "-sc", "300000",
                                      "-p", "-md", maps],
                cwd=work, env=tools.env(service.proxy), stdin=subprocess.DEVNULL,
                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=support.RUN_TIMEOUT)
            requests = service.requests()
        out = done.stdout.decode("utf-8", "replace")
        self.assertEqual(done.returncode, 0, out + done.stderr.decode("utf-8", "replace"))
        self.assertTrue(out.endswith("\nFailcount: 0\n"), out)

        with open(os.path.join(maps, "maps.txt"), "rb") as f:
            lines = f.read().split(b"\r\n")
        self.assertEqual(lines.pop(), b"")
        tiles = [r for r in requests if r["kind"] == TILE_REQUEST[edition]]
        self.assertTrue(tiles)
        self.assertEqual(len(lines), len(tiles))
        names = []
        for line in lines:
            fields = line.decode("ascii").split(" ")
            self.assertEqual(fields[0], "FRITZ", line)
            names.append(fields[1])
            with open(os.path.join(maps, fields[1]), "rb") as f:
                width, height, _depth, _colour = imagecheck.png_header(f.read(64))
            self.assertEqual((str(width), str(height)), (fields[3], fields[4]), line)
        self.assertEqual(sorted(os.listdir(maps)), sorted(names + ["maps.txt", support.LOCK]))


if __name__ == "__main__":
    unittest.main()
