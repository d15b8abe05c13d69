#!/usr/bin/env python3
"""Times the converter against what a user would use instead, per tile.

converter_bench.py --tiles DIR --gif2png PATH [--emulator CMD] [--runs N]
                   [--native PATH] [--reference-root DIR]

For every DIR/*.gif (see make_map_tiles) it runs, side by side in one run,
gif2png, gif2png -O, and where installed ImageMagick's convert (the
program itself, not a script on PATH that stands in for it), optipng -o2
on gif2png's plain PNG, and netpbm's giftopnm | pnmtopng, each --runs times,
and prints the median wall time and the size of each output, with -O's
speed as a multiple of convert's and its size against optipng's.  Where
taskset is installed, gif2png, -O and convert also run held to one core,
as on a single-core handheld, in a second table printed beside the first,
with -O's speed against convert's there too.  With --emulator (for example qemu-arm) the converter runs
under it; the other programs run natively, unless --reference-root names
a directory holding the target's own convert and optipng (usr/bin/ of
Debian's packages for it, unpacked): those then run under the emulator
too, so that the ratios compare like with like.  With --native (the
converter built for this machine), every PNG of the converter measured
must be byte for byte the native one's, in both modes; the script fails
otherwise.
"""

import argparse
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def imagemagick_convert():
    """ImageMagick's convert program: the first convert on PATH that is a
    program rather than a script standing in for it (such a script only
    adds its own start-up to every call)."""
    for directory in os.environ.get("PATH", "").split(os.pathsep):
        path = os.path.join(directory or ".", "convert")
        if not (os.path.isfile(path) and os.access(path, os.X_OK)):
            continue
        with open(path, "rb") as f:
            if f.read(2) != b"#!":
                return path
    return None


def timed(argv, runs, cwd):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(argv, cwd=cwd, check=True, stdout=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times) * 1000


def reference_programs(args):
    """convert and optipng as the table runs them: the target's own under
    the emulator when --reference-root is given, else this machine's."""
    if args.reference_root:
        emulator = shlex.split(args.emulator) if args.emulator else []
        found = {}
        for name, candidates in (("convert", ["convert-im6.q16", "convert"]),
                                 ("optipng", ["optipng"])):
            for c in candidates:
                path = os.path.join(args.reference_root, "usr", "bin", c)
                if os.path.isfile(path):
                    found[name] = emulator + [path]
                    break
        return found.get("convert"), found.get("optipng")
    convert = imagemagick_convert()
    optipng = shutil.which("optipng")
    return ([convert] if convert else None), ([optipng] if optipng else None)


def same_as_native(gif, args, work):
    """Whether the converter writes the native converter's bytes for
    `gif`, in both modes."""
    emulator = shlex.split(args.emulator) if args.emulator else []
    for flags in ([], ["-O"]):
        outputs = []
        for argv in (emulator + [args.gif2png], [args.native]):
            shutil.copy(gif, os.path.join(work, "s.gif"))
            subprocess.run(argv + flags + ["s.gif"], cwd=work, check=True)
            with open(os.path.join(work, "s.png"), "rb") as f:
                outputs.append(f.read())
        if outputs[0] != outputs[1]:
            return False
    return True


def measure(gif, args, work):
    emulator = shlex.split(args.emulator) if args.emulator else []
    shutil.copy(gif, os.path.join(work, "t.gif"))
    rows = {}
    convert, optipng = reference_programs(args)

    def run(name, argv, output):
        ms = timed(argv, args.runs, work)
        rows[name] = (ms, os.path.getsize(os.path.join(work, output)))

    run("gif2png", emulator + [args.gif2png, "t.gif"], "t.png")
    shutil.copy(os.path.join(work, "t.png"), os.path.join(work, "plain.png"))
    run("gif2png -O", emulator + [args.gif2png, "-O", "t.gif"], "t.png")
    if convert:
        run("convert", convert + ["t.gif", "c.png"], "c.png")
    if optipng:
        run("optipng -o2", optipng + ["-o2", "-quiet", "-clobber", "-out",
                                      "o.png", "plain.png"], "o.png")
    if shutil.which("giftopnm") and shutil.which("pnmtopng"):
        run("netpbm", ["sh", "-c", "giftopnm t.gif | pnmtopng > n.png"],
            "n.png")
    if shutil.which("taskset"):
        one = ["taskset", "-c", "0"]
        run("gif2png, 1 core", one + emulator + [args.gif2png, "t.gif"],
            "t.png")
        run("-O, 1 core", one + emulator + [args.gif2png, "-O", "t.gif"],
            "t.png")
        if convert:
            run("convert, 1 core", one + convert + ["t.gif", "c.png"],
                "c.png")
    return rows


def speed_ratio(rows, converter, other):
    if converter in rows and other in rows:
        return rows[other][0] / rows[converter][0]
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tiles", required=True)
    parser.add_argument("--gif2png", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--native", default="")
    parser.add_argument("--reference-root", default="")
    args = parser.parse_args()
    args.gif2png = os.path.abspath(args.gif2png)
    if args.native:
        args.native = os.path.abspath(args.native)
    if args.reference_root:
        args.reference_root = os.path.abspath(args.reference_root)
    gifs = sorted((g for g in os.listdir(args.tiles) if g.endswith(".gif")),
                  key=lambda g: tuple(int(n) for n in g[:-4].split("c-")))
    if not gifs:
        sys.exit("converter_bench: no GIFs in " + args.tiles)
    tools = ["gif2png", "gif2png -O", "convert", "optipng -o2", "netpbm"]
    single = ["gif2png, 1 core", "-O, 1 core", "convert, 1 core"]
    worst_speed, worst_size, worst_single = None, None, None
    differ = []
    # Two tables, printed when every tile is measured: all the processors,
    # then held to one core.
    all_cores, one_core = [], []
    with tempfile.TemporaryDirectory() as work:
        for gif in gifs:
            if args.native and args.native != args.gif2png and \
                    not same_as_native(os.path.join(args.tiles, gif), args, work):
                differ.append(gif)
            rows = measure(os.path.join(args.tiles, gif), args, work)
            cells = []
            for t in tools:
                cells.append("%.0f ms, %d B" % rows[t] if t in rows else "-")
            speed = size = single_speed = "-"
            best_size = rows["gif2png -O"][1]
            ratio = speed_ratio(rows, "gif2png -O", "convert")
            if ratio is not None:
                speed = "%.1fx" % ratio
                worst_speed = min(ratio, worst_speed or ratio)
            if "optipng -o2" in rows:
                ratio = best_size / rows["optipng -o2"][1]
                size = "%.3f" % ratio
                worst_size = max(ratio, worst_size or ratio)
            ratio = speed_ratio(rows, "-O, 1 core", "convert, 1 core")
            if ratio is not None:
                single_speed = "%.1fx" % ratio
                worst_single = min(ratio, worst_single or ratio)
            single_cells = ["%.0f ms" % rows[t][0] if t in rows else "-"
                            for t in single]
            name = gif[:-4].replace("c-", " colours, ") + " px"
            all_cores.append(f"| {name} | " + " | ".join(cells) +
                             f" | {speed} | {size} |")
            one_core.append(f"| {name} | " + " | ".join(single_cells) +
                            f" | {single_speed} | {size} |")
    print("All processors:\n")
    print("| tile | " + " | ".join(f"`{t}`" for t in tools) +
          " | -O speed vs convert | -O size vs optipng |")
    print("|---" * (len(tools) + 3) + "|")
    print("\n".join(all_cores))
    if shutil.which("taskset"):
        print("\nHeld to one core (taskset):\n")
        print("| tile | " + " | ".join(single) +
              " | -O speed vs convert, 1 core | -O size vs optipng |")
        print("|---" * (len(single) + 3) + "|")
        print("\n".join(one_core))
    if worst_speed is not None:
        print(f"\nslowest -O: {worst_speed:.1f}x as fast as convert")
    if worst_size is not None:
        print(f"largest -O: {worst_size:.3f} of optipng -o2's size")
    if worst_single is not None:
        print(f"slowest -O on one core: {worst_single:.1f}x as fast as convert"
              " on one core")
    if args.native and args.native != args.gif2png:
        if differ:
            sys.exit("converter_bench: other bytes than the native converter's"
                     " on " + ", ".join(differ))
        print("every PNG byte for byte the native converter's, in both modes")


if __name__ == "__main__":
    main()
