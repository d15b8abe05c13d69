"""Progress on standard error: on a terminal one line drawn over itself and
cleared before anything else is printed; through a pipe nothing, unless
--progress asks for one plain line per tile.  Standard output never
changes."""
import fcntl
import os
import re
import select
import struct
import termios
import time
import tty
import unittest

from doubles import Run
from harness import TIMEOUT
from test_fetch import DIRECT_TILES, GRID

CLEAR = b"\r\033[K"
# The second tile's conversion fails: a line on standard output, and one
# on standard error, in the middle of the run.
FAILING = {"TG_GIF2PNG_STATUS": "0,1"}
FAILED_LINE = (b"tilegrab: tile %s failed: converting the GIF: gif2png ended "
               b"with status 1; its own message says why\n"
               % DIRECT_TILES[1][0].encode())


def status_lines():
    first, second = (name.encode() for name, _ in DIRECT_TILES)
    return [re.escape(b"tile 1/2 " + first + b", 0 failed"),
            re.escape(b"tile 2/2 " + second + b", 0 failed") +
            rb", about \d+s left",
            re.escape(b"tile 2/2 " + second + b", 1 failed") +
            rb", about \d+s left"]


def read_all(fd, proc):
    """Everything the terminal shows until the program has ended."""
    data = b""
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:  # the terminal's last user is gone
                break
            if not chunk:
                break
            data += chunk
        elif proc.poll() is not None:
            break
    return data


class TerminalRun:
    """tilegrab with standard error (and standard output, when asked) on a
    pseudo-terminal that passes bytes as they are."""

    def __init__(self, test, args, both=False, env=(), columns=None):
        self.run = Run(test)
        self.run.env.update(env)
        master, slave = os.openpty()
        tty.setraw(slave)
        if columns is not None:
            fcntl.ioctl(slave, termios.TIOCSWINSZ,
                        struct.pack("HHHH", 24, columns, 0, 0))
        streams = {"stderr": slave}
        if both:
            streams["stdout"] = slave
        proc = self.run.start("direct", GRID + args, **streams)
        os.close(slave)
        self.terminal = read_all(master, proc)
        self.out = proc.stdout.read() if proc.stdout else b""
        if proc.stdout:
            proc.stdout.close()
        if proc.stderr:
            proc.stderr.close()
        self.status = proc.wait(timeout=TIMEOUT)
        os.close(master)


def piped(test, args, env=()):
    run = Run(test)
    run.env.update(env)
    out, status = run.run("direct", GRID + args)
    return out, run.stderr, status


def pieces(terminal):
    """The terminal's bytes cut at each clear: status lines and the rest."""
    return terminal.split(CLEAR)


class ProgressTest(unittest.TestCase):
    def assert_status_line(self, piece):
        self.assertTrue(any(re.fullmatch(p, piece) for p in status_lines()),
                        piece)

    def test_on_a_terminal_standard_output_is_unchanged(self):
        out, err, status = piped(self, [], FAILING)
        self.assertEqual(err, FAILED_LINE)
        t = TerminalRun(self, [], env=FAILING)
        self.assertEqual((t.out, t.status), (out, status))
        parts = pieces(t.terminal)
        # Nothing before the first line; each line is drawn over the last or
        # cleared; the failure's line stands on its own; cleared at the end.
        self.assertEqual(parts[0], b"")
        self.assertEqual(parts[-1], b"")
        self.assertEqual(parts.count(FAILED_LINE), 1)
        shown = [p for p in parts if p not in (b"", FAILED_LINE)]
        for piece in shown:
            self.assert_status_line(piece)
        self.assertTrue(shown[0].startswith(b"tile 1/2 "), shown)
        self.assertTrue(shown[-1].startswith(b"tile 2/2 "), shown)

    def test_cut_to_a_narrow_terminal(self):
        # 40 columns: each line is the wide terminal's cut one column
        # short, so it never wraps onto a new line and is drawn over in
        # place; the rest is as on the wide one.
        wide = pieces(TerminalRun(self, [], env=FAILING).terminal)
        t = TerminalRun(self, [], env=FAILING, columns=40)
        narrow = pieces(t.terminal)
        self.assertEqual(len(narrow), len(wide))
        cut = 0
        for n, w in zip(narrow, wide):
            if w == FAILED_LINE or w == b"":
                self.assertEqual(n, w)
                continue
            self.assertLessEqual(len(n), 39, n)
            self.assertEqual(n, w[:39])
            cut += len(w) > 39
        self.assertGreater(cut, 0, wide)

    def test_cleared_before_anything_else_is_printed(self):
        out, _, status = piped(self, [], FAILING)
        t = TerminalRun(self, [], both=True, env=FAILING)
        self.assertEqual(t.status, status)
        rest = []
        for piece in pieces(t.terminal):
            if piece.startswith(b"tile "):
                # A status line is all there is until the next clear.
                self.assert_status_line(piece)
            else:
                rest.append(piece)
        text = b"".join(rest)
        self.assertIn(FAILED_LINE, text)
        self.assertEqual(text.replace(FAILED_LINE, b""), out)

    def test_nothing_through_a_pipe(self):
        out, err, status = piped(self, [])
        self.assertEqual((err, status), (b"", 0))
        self.assertEqual(piped(self, ["--no-progress"]), (out, b"", 0))

    def test_plain_lines_when_asked(self):
        out, _, _ = piped(self, [])
        got_out, err, status = piped(self, ["--progress"])
        self.assertEqual((got_out, status), (out, 0))
        lines = err.split(b"\n")
        self.assertEqual(lines[-1], b"")
        self.assertEqual(len(lines), 3, err)
        self.assertRegex(lines[0], b"^" + status_lines()[0] + b"$")
        self.assertRegex(lines[1], b"^" + status_lines()[1] + b"$")

    def test_turned_off_on_a_terminal(self):
        t = TerminalRun(self, ["--no-progress"])
        self.assertEqual((t.terminal, t.status), (b"", 0))
        t = TerminalRun(self, ["--progress", "--no-progress"])
        self.assertEqual(t.terminal, b"")


if __name__ == "__main__":
    unittest.main()
