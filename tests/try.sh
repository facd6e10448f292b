#!/usr/bin/env bash
# What a newcomer sees of scripts/try: on a fresh checkout it says first that it is building and
# shows the build's progress, then the program starts; a second run starts the program at once,
# on the same copy of the sample; the options run on it too; and an install right after the try
# holds the program, the manual page and the sample. The checkout is a copy of the sources in a
# temporary folder, so the real build is untouched.
#
#   try.sh SOURCE
set -u
source=$1
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
export XDG_STATE_HOME=$copy/state  # the versions its saves keep are the test's own
fail() {
  echo "FAIL: $*"
  exit 1
}

(cd "$source" && tar --exclude='./build*' --exclude=./.git -cf - .) | (cd "$copy" && tar -xf -) ||
  fail "cannot copy the sources"
menu_line=$(printf '   1. \xb5\xb2\xa7\xf4\xa5\xbb\xb5{\xa6\xa1')  # "   1. 結束本程式" in Big5

printf '1\n\n' | "$copy/scripts/try" >"$copy/first" 2>&1 || fail "the first run failed: $(cat "$copy/first")"
head -n 1 "$copy/first" | grep -q '^scripts/try: building the program in build/ (about a minute the first time)' ||
  fail "the first line is not the building line: $(head -n 1 "$copy/first")"
grep -q '^\[[0-9]*/[0-9]*\] ' "$copy/first" || fail "no progress of the build shown"
grep -qF "$menu_line" "$copy/first" || fail "the program did not start after the build"
[ "$(tail -c 30 "$copy/first")" = "Press <enter> to continue ..." ] || fail "no closing pause"

printf '1\n\n' | "$copy/scripts/try" >"$copy/second" 2>&1 || fail "the second run failed"
[ "$(head -n 2 "$copy/second" | tail -n 1)" = "$menu_line" ] ||
  fail "the second run did not start the program at once: $(head -n 3 "$copy/second")"

# The copy is kept (a save that changes nothing leaves the file as it was), and made anew only
# when asked.
touch -d 2001-01-01 "$copy/build/try/vemo2.txt"
printf '1\n\n' | "$copy/scripts/try" >/dev/null 2>&1 || fail "the third run failed"
[ "$(date -r "$copy/build/try/vemo2.txt" +%Y)" = 2001 ] || fail "a later run copied the sample again"
printf '1\n\n' | "$copy/scripts/try" --sample >/dev/null 2>&1 || fail "the run with --sample failed"
[ "$(date -r "$copy/build/try/vemo2.txt" +%Y)" != 2001 ] || fail "--sample kept the old copy"
"$copy/scripts/try" --check </dev/null 2>&1 | grep -q '^vemo2.txt: 3 colleges' ||
  fail "scripts/try --check did not check the copy"

# Only the program was built, and its install is whole.
prefix=$copy/prefix
cmake --install "$copy/build" --prefix "$prefix" >"$copy/installed" 2>&1 ||
  fail "the install after the try failed: $(cat "$copy/installed")"
for installed in bin/courses share/man/man1/courses.1.gz share/courses/examples/vemo2.txt; do
  [ -e "$prefix/$installed" ] || fail "the install after the try lacks $installed"
done
echo "try: the first run says it builds and shows the progress, the second starts at once on"
echo "  the same copy, --sample makes it anew, the options run on it, and the install is whole"
