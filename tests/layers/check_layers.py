"""The layers' checks, run by ctest (see CMakeLists.txt beside this file).

  check_layers.py includes MANIFEST SOURCE_DIR BUILD_DIR
  check_layers.py probes MANIFEST PLACE COMPILER ARGUMENTS_FILE WORK_DIR

MANIFEST is what the build wrote about itself: the layers, the include
roots and what each target reaches.  Each fault found is one line on
standard error; the status is 1 when there was any.
"""

import os
import re
import subprocess
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".h.in")
HEADER_SUFFIXES = (".h", ".hpp", ".h.in")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]*)[>"]')


class Manifest:
    def __init__(self, path):
        self.roots = set()
        self.layers = {}  # name: (folder, roots reached)
        self.targets = {}  # name: (folder, own roots, reached, sources)
        self.test_support = set()
        self.test_sources = set()
        self.implicit_includes = set()
        with open(path, encoding="utf-8") as manifest:
            for line in manifest:
                kind, *fields = line.rstrip("\n").split("\t")
                getattr(self, "_" + kind.replace("-", "_"))(*fields)

    def _root(self, folder):
        self.roots.add(folder)

    def _layer(self, name, folder, reached):
        self.layers[name] = (folder, split(reached))

    def _target(self, name, folder, own, reached, sources):
        files = {os.path.normpath(os.path.join(folder, f)) for f in split(sources)}
        self.targets[name] = (folder, split(own), split(reached), files)

    def _test_support(self, reached):
        self.test_support = split(reached)

    def _test_source(self, path):
        self.test_sources.add(os.path.normpath(path))


    def _implicit_include(self, folder):
        self.implicit_includes.add("-I" + folder)


def split(field):
    return set(filter(None, field.split(";")))


def inside(path, folder):
    return os.path.commonpath([path, folder]) == folder


def tree_files(source_dir, build_dir):
    """Every C++ file of the tree; build trees and hidden folders left out."""
    for folder, subfolders, files in os.walk(source_dir):
        subfolders[:] = sorted(
            s for s in subfolders
            if not s.startswith(".")
            and not os.path.exists(os.path.join(folder, s, "CMakeCache.txt"))
            and os.path.realpath(os.path.join(folder, s)) != os.path.realpath(build_dir))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(folder, name)


def quoted(mark, name):
    return mark + name + ('"' if mark == '"' else ">")


def includes(path):
    with open(path, encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1), match.group(2)


def allowed_roots(manifest, source_dir, path):
    """The roots a file may include, and what says so; None: not built here."""
    layers = [(folder, name) for name, (folder, _) in manifest.layers.items()
              if inside(path, folder)]
    test = manifest.test_support if path in manifest.test_sources else set()
    if layers:
        folder, name = max(layers)
        reached = manifest.layers[name][1]
        return reached | test, "the layer %s (its LINKS)" % name
    owners = [t for t, (_, _, _, sources) in manifest.targets.items()
              if path in sources]
    if not owners and path.endswith(HEADER_SUFFIXES):
        # A header goes with the targets that make its folder an include
        # root, or else with those that give its top folder as one.
        folder = os.path.dirname(path)
        owners = [t for t, (f, own, _, _) in manifest.targets.items()
                  if own and f == folder]
        if not owners:
            top = os.path.relpath(path, source_dir).split(os.sep)[0]
            owners = [t for t, (_, own, _, _) in manifest.targets.items()
                      if top in own]
    if not owners:
        return None, ""
    reached = set().union(*(manifest.targets[t][2] for t in owners))
    return reached | test, "what %s link%s" % (
        ", ".join(sorted(owners)), "s" if len(owners) == 1 else "")


def add_test_headers(manifest, source_dir, files):
    """Counts as test code, too, a header that only test code includes."""
    includers = {}
    for path in files:
        for _, _, name in includes(path):
            header = os.path.normpath(os.path.join(source_dir, name))
            includers.setdefault(header, set()).add(path)
    grown = True
    while grown:
        grown = False
        for header, users in includers.items():
            if (header not in manifest.test_sources
                    and users <= manifest.test_sources):
                manifest.test_sources.add(header)
                grown = True


def check_includes(manifest, source_dir, build_dir):
    faults = []
    files = list(tree_files(source_dir, build_dir))
    add_test_headers(manifest, source_dir, files)
    for path in files:
        shown = os.path.relpath(path, source_dir)
        allowed, reason = allowed_roots(manifest, source_dir, path)
        for number, mark, name in includes(path):
            where = "%s:%d: #include %s" % (shown, number, quoted(mark, name))
            parts = name.split("/")
            if name.startswith("/") or ".." in parts:
                faults.append(where + ": leaves the include roots; name the "
                              "header from its folder, as \"folder/file.h\"")
            elif (allowed is not None and len(parts) > 1
                  and parts[0] in manifest.roots and parts[0] not in allowed):
                faults.append("%s: %s is not among the folders of %s (%s); "
                              "link it, or leave it out" % (
                                  where, parts[0], reason,
                                  " ".join(sorted(allowed)) or "none"))
    return faults


def probe_header(folder):
    """The header a probe of a layer includes: its first, by name."""
    headers = sorted(f for f in os.listdir(folder) if f.endswith(".h"))
    return headers[0] if headers else None


def probe_fault(place, name, reached, status, output):
    """What is wrong with one probe's outcome, or None."""
    if reached:
        if status != 0:
            return "%s cannot include %s, which it links:\n%s" % (
                place, name, output)
        return None
    if status == 0:
        return "%s includes %s, though it does not link %s" % (
            place, name, name.split("/")[0])
    if not re.search(re.escape(name) + r"(: No such file|' file not found)",
                     output):
        return "%s refuses %s, but not for the header missing:\n%s" % (
            place, name, output)
    return None


def check_probes(manifest, place, compiler, arguments_file, work_dir):
    with open(arguments_file, encoding="utf-8") as arguments:
        flags = [line.rstrip("\n") for line in arguments if line.strip()]
    # The compiler searches these in its own order; named with -I they
    # would come first and break the C++ library's own includes.
    flags = [f for f in flags if f not in manifest.implicit_includes]
    reached = manifest.targets[place][2]
    own = manifest.targets[place][1]
    os.makedirs(work_dir, exist_ok=True)
    faults = []
    for layer, (folder, _) in sorted(manifest.layers.items()):
        header = probe_header(folder)
        if header is None or layer in own:
            continue
        name = "%s/%s" % (layer, header)
        probe = os.path.join(work_dir, "%s_%s.cpp" % (place, layer))
        with open(probe, "w", encoding="utf-8") as source:
            source.write('#include "%s"\n' % name)
        run = subprocess.run([compiler, *flags, "-fsyntax-only", probe],
                             capture_output=True, text=True, timeout=120,
                             check=False)
        output = run.stdout + run.stderr
        fault = probe_fault(place, name, layer in reached, run.returncode, output)
        if fault:
            faults.append(fault)
        else:
            print("%s: %s %s" % (place, name, "compiles" if layer in reached
                                 else "is not found, as it should not be"))
    return faults


def main(argv):
    command, manifest_path, *rest = argv[1:]
    manifest = Manifest(manifest_path)
    if command == "includes":
        source_dir, build_dir = (os.path.normpath(p) for p in rest)
        faults = check_includes(manifest, source_dir, build_dir)
    else:
        faults = check_probes(manifest, *rest)
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
