#!/usr/bin/env bash
# A save on a file system too small for it, end to end: "Cannot write vemo2.txt!!", the old
# file intact, and the menu comes back. Then a save whose state folder is full: the list is
# saved without its earlier version. Then the same for a save in place, by a user who may
# write the file but not its folder: the disk fills up midway through the new bytes, and the
# old ones are written back from the backup. The small file system is a tmpfs mounted in a
# mount namespace of the test's own, so it needs root and unshare; elsewhere it is skipped (77).
#
#   full_disk.sh PROGRAM SAMPLE
set -u
program=$(realpath "$1")
sample=$(realpath "$2")

if [ "${3:-}" != --inside ]; then
  if ! unshare --mount true 2>/dev/null; then
    echo "skipped: no mount namespace can be made here"
    exit 77
  fi
  exec unshare --mount "$0" "$program" "$sample" --inside
fi

fail() {
  echo "FAIL: $*"
  exit 1
}

disk=$(mktemp -d)
printed=$(mktemp)
scratch=$(mktemp -d)
export XDG_STATE_HOME=$scratch/state  # the versions its saves keep are the test's own
trap 'umount "$disk" 2>/dev/null; rmdir "$disk"; rm -rf "$printed" "$scratch"' EXIT
mount -t tmpfs -o size=64k tmpfs "$disk" || { echo "skipped: cannot mount a tmpfs"; exit 77; }
cp "$sample" "$disk/vemo2.txt"
dd if=/dev/zero of="$disk/filler" bs=1k 2>/dev/null  # fills the disk, then fails
[ "$(df --output=avail "$disk" | tail -n 1 | tr -d ' ')" = 0 ] || fail "the disk is not full"

(cd "$disk" && printf '1\n2\nnobody\n' | "$program" >"$printed")
status=$?
[ "$status" = 0 ] || fail "exit status $status"
output=$(od -An -c "$printed" | tr -s ' \n' ' ')
case "$output" in
  *"C a n n o t w r i t e v e m o 2 . t x t ! ! \n"*) ;;
  *) fail "no 'Cannot write vemo2.txt!!' in: $output" ;;
esac
menus=$(printf '%s' "$output" | grep -o '1 \. ' | wc -l)
[ "$menus" = 3 ] || fail "the menu was shown $menus times, not 3"
cmp -s "$sample" "$disk/vemo2.txt" || fail "vemo2.txt changed"
[ "$(ls -A "$disk" | tr '\n' ' ')" = "filler vemo2.txt " ] || fail "left behind: $(ls -A "$disk")"
echo "full disk: Cannot write vemo2.txt!!, old file intact, the dialogue went on"

# The state folder full, not the list's: the save goes on without its earlier version, and
# says so; nothing half kept is left.
rm -f "$disk/filler" "$disk/vemo2.txt"
list=$(mktemp -d)
trap 'umount "$disk" 2>/dev/null; rmdir "$disk"; rm -rf "$printed" "$scratch" "$list"' EXIT
cp "$sample" "$list/vemo2.txt"
dd if=/dev/zero of="$disk/filler" bs=1k 2>/dev/null
(cd "$list" && printf '8\n%s\n%s\n1\n\n' "$(printf '物理學系' | iconv -t BIG5)" \
  "$(printf '新老師' | iconv -t BIG5)" | XDG_STATE_HOME="$disk" "$program" >"$printed")
status=$?
[ "$status" = 0 ] || fail "state folder full: exit status $status"
grep -qF "No earlier version of vemo2.txt was kept: " "$printed" ||
  fail "state folder full: no line says that no version was kept"
! cmp -s "$sample" "$list/vemo2.txt" || fail "state folder full: the list was not saved"
grep -qF "$(printf '新老師' | iconv -t BIG5)" "$list/vemo2.txt" ||
  fail "state folder full: the saved list lacks the addition"
left=$(find "$disk" -type f ! -name filler)
[ -z "$left" ] || fail "state folder full: left behind: $left"
echo "full state folder: the save went on, one line said no version was kept, none half kept"
rm -rf "${disk:?}/courses"

# In place: the list fills its 4 KiB page exactly (its name padded with blanks, which it
# keeps), so the added teacher needs a page that the full disk does not have.
command -v setpriv >/dev/null || { echo "skipped the save in place: no setpriv"; exit 0; }
rm -f "$disk/filler" "$disk/vemo2.txt"
state=$(mktemp -d)
runnable=$(mktemp -d)  # the build may stand where nobody may not enter
trap 'umount "$disk" 2>/dev/null; rmdir "$disk"; rm -rf "$printed" "$scratch" "$list" "$state" "$runnable"' EXIT
chown 65534:65534 "$state"
chmod 0755 "$runnable"
cp "$program" "$runnable/courses"
program=$runnable/courses
chmod 0755 "$disk"
{
  name=$(head -n 1 "$sample")
  pad=$((4096 - $(stat -c %s "$sample")))
  printf '%s%*s\n' "$name" "$pad" ''
  tail -n +2 "$sample"
} >"$disk/vemo2.txt"
[ "$(stat -c %s "$disk/vemo2.txt")" = 4096 ] || fail "the padded list is not 4096 bytes"
chmod 0666 "$disk/vemo2.txt"
cp "$disk/vemo2.txt" "$state/before"
dd if=/dev/zero of="$disk/filler" bs=1k 2>/dev/null
typed=$(printf '8\n物理學系\n新老師\n1\n' | iconv -f UTF-8 -t BIG5)
(cd "$disk" && printf '%s\n' "$typed" |
  setpriv --reuid=65534 --regid=65534 --clear-groups env XDG_STATE_HOME="$state" "$program" \
    >"$printed")
status=$?
[ "$status" = 0 ] || fail "in place: exit status $status"
# The backup is named after the list's full path, with each / (and any %) as %XX.
backup="$state/courses/$(realpath "$disk/vemo2.txt" | sed -e 's/%/%25/g' -e 's|/|%2F|g')"
grep -qF "Cannot write vemo2.txt!!" "$printed" || fail "in place: no 'Cannot write vemo2.txt!!'"
grep -qF "A copy of the old list is in $backup" "$printed" || fail "in place: the backup is not named"
menus=$(od -An -c "$printed" | tr -s ' \n' ' ' | grep -o '1 \. ' | wc -l)
[ "$menus" = 3 ] || fail "in place: the menu was shown $menus times, not 3"
cmp -s "$state/before" "$disk/vemo2.txt" || fail "in place: the old bytes are not back"
cmp -s "$state/before" "$backup" || fail "in place: the backup does not hold the old bytes"
[ "$(ls -A "$disk" | tr '\n' ' ')" = "filler vemo2.txt " ] || fail "left behind: $(ls -A "$disk")"
echo "full disk, in place: Cannot write vemo2.txt!!, the backup named, the old bytes back"
