"""Drives a bash completion file as bash does when the user presses TAB:
sources it into a fresh bash, sets COMP_WORDS and COMP_CWORD and calls
the function that `complete -p` names for the program."""

import os
import subprocess

TIMEOUT = 30  # seconds; one bash that sources a file and completes a word

_DRIVER = r'''
source "$1" || exit 3
cd "$2" || exit 3
shift 2
spec=$(complete -p "$1") || exit 4
function=${spec#*-F }
function=${function%% *}
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
COMP_LINE="$*"
COMP_POINT=${#COMP_LINE}
COMPREPLY=()
"$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
printf '%s\n' "${COMPREPLY[@]}"
'''


def _bash(script, args, cwd):
    return subprocess.run(["bash", "--norc", "--noprofile", "-c", script, "bash"] + args,
                          cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=TIMEOUT, check=False)


def completion_spec(path, program):
    """What `complete -p PROGRAM` says after sourcing `path` ("" when
    nothing completes the program)."""
    done = _bash('source "$1" && complete -p "$2"', [path, program], "/")
    return done.stdout.decode("utf-8").strip() if done.returncode == 0 else ""


def complete(path, words, cwd="/"):
    """The completions of the last of `words` (the program first; "" to
    complete an empty word), run in the directory `cwd`, in their order."""
    done = _bash(_DRIVER, [path, cwd] + list(words), cwd)
    if done.returncode != 0:
        raise AssertionError("completing %r failed (status %d): %s" % (
            words, done.returncode, done.stderr.decode("utf-8", "replace")))
    return [line for line in done.stdout.decode("utf-8").split("\n") if line]


def make_tree(root):
    """A scratch folder to complete file names in: three directories (one
    with a blank in its name), a track (lower and upper case), a GIF, a PNG
    and a text file."""
    for name in ("maps", "old maps", "trips"):
        os.mkdir(os.path.join(root, name))
    for name in ("route.gpx", "LOOP.GPX", "tile.gif", "overview.png", "notes.txt"):
        with open(os.path.join(root, name), "w", encoding="utf-8"):
            pass
