#!/usr/bin/env bash
# A test of the tests: runs COMMAND (the README's test command) as a tester whose home, state
# folder and temporary files are fresh folders, with a try copy of their own in build/try, and
# fails when the run read or changed any of it: the try copy must be byte for byte what it was,
# and nothing new may stand in those folders, among the system's temporary files, or in the
# checkout outside its build folders. The try copy that stands there is used as it is; where
# there is none, one with a teacher of the tester's own is made, and removed afterwards.
#
#   tests/leaves_nothing.sh COMMAND...      for example tests/leaves_nothing.sh cmake --workflow --preset default
set -u
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || { echo "usage: tests/leaves_nothing.sh COMMAND..." >&2; exit 2; }

tester=$(mktemp -d)
trap 'rm -rf "$tester"' EXIT
mkdir "$tester/home" "$tester/state" "$tester/tmp"
# The temporary folder is one like the system's, which the tests that run the program as other
# users must be able to enter.
chmod 0755 "$tester"
chmod 1777 "$tester/tmp"
made_try=
if [ ! -e build/try/vemo2.txt ]; then
  made_try=yes
  mkdir -p build/try
  # The sample with a teacher of the tester's own added to its first unit.
  python3 - examples/vemo2.txt build/try/vemo2.txt <<'PY'
import sys
lines = open(sys.argv[1], "rb").read().split(b"\n")
# school, colleges, college, departments, the first department, its teachers
lines[5] = str(int(lines[5]) + 1).encode()
lines.insert(6, "試用者自己的老師".encode("cp950"))
open(sys.argv[2], "wb").write(b"\n".join(lines))
PY
fi
cp build/try/vemo2.txt "$tester/try-before"

# What stands outside the build folders, and the system's temporary files of the program's.
checkout() {
  git status --porcelain --ignored --untracked-files=all 2>/dev/null | grep -vE '^(!!|\?\?) build[^/]*/' |
    sort
}
temporaries() { find /tmp -maxdepth 1 -name 'courses*' 2>/dev/null | sort; }
checkout >"$tester/checkout-before"
temporaries >"$tester/tmp-before"

HOME=$tester/home XDG_STATE_HOME=$tester/state TMPDIR=$tester/tmp "$@"
status=$?

failed=
complain() {
  echo "leaves_nothing: $*"
  failed=yes
}
cmp -s "$tester/try-before" build/try/vemo2.txt || complain "the try copy build/try/vemo2.txt changed"
for folder in home state tmp; do
  left=$(cd "$tester/$folder" && find . -mindepth 1 | head -n 20)
  [ -z "$left" ] || complain "left in the tester's $folder: $left"
done
checkout | diff "$tester/checkout-before" - >"$tester/checkout-diff" ||
  complain "the checkout changed outside the build folders: $(cat "$tester/checkout-diff")"
temporaries | diff "$tester/tmp-before" - | grep '^>' >"$tester/tmp-diff" &&
  complain "left among the system's temporary files: $(cat "$tester/tmp-diff")"
[ -z "$made_try" ] || rm -rf build/try
[ -z "$failed" ] || exit 1
[ "$status" = 0 ] &&
  echo "leaves_nothing: the try copy, the tester's home, state folder, temporary files and" \
    "checkout are as they were"
exit "$status"
