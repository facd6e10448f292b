#!/usr/bin/env bash
# Installs the build into a temporary prefix, as `cmake --install BUILD --prefix DIR` does for
# a user, and runs the installed program on the installed sample: it loads and saves it.
#
#   install.sh BUILD
set -u
build=$1
prefix=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT
export XDG_STATE_HOME=$work/state  # the versions its saves keep are the test's own
fail() {
  echo "FAIL: $*"
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
program=$prefix/bin/courses
sample=$prefix/share/courses/examples/vemo2.txt
[ -x "$program" ] || fail "no $program"
[ -f "$sample" ] || fail "no $sample"
cp "$sample" "$work/vemo2.txt"
(cd "$work" && printf '1\n\n' | "$program" >"$work/printed") || fail "the installed program failed"
[ "$(tail -c 30 "$work/printed")" = "Press <enter> to continue ..." ] || fail "no closing pause"
cmp -s "$sample" "$work/vemo2.txt" || fail "the save changed the sample"
# Where there is no list, an option says where the sample is; the menu's message stays as it is.
mkdir "$work/empty"
(cd "$work/empty" && "$program" --check </dev/null >/dev/null 2>"$work/said")
[ "$(cat "$work/said")" = "Cannot open vemo2.txt!!
The sample list is $sample; copy it here to try the program.
A list in another folder opens with courses FOLDER (or the folder dropped on the program); see courses --help" ] ||
  fail "no list: an option said $(cat "$work/said")"
(cd "$work/empty" && printf '\n' | "$program" >"$work/said" 2>&1)
[ "$(cat "$work/said")" = "Cannot open vemo2.txt!!
Press <enter> to continue ..." ] || fail "no list: the menu said $(cat "$work/said")"
echo "installed into a prefix: bin/courses loads and saves share/courses/examples/vemo2.txt;"
echo "  where there is no list, an option names the sample"
