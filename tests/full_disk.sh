#!/usr/bin/env bash
# A save on a file system too small for it, end to end: "Cannot write vemo2.txt!!", the old
# file intact, and the menu comes back. The small file system is a tmpfs mounted in a mount
# namespace of the test's own, so it needs root and unshare; elsewhere it is skipped (77).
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
trap 'umount "$disk" 2>/dev/null; rmdir "$disk"; rm -f "$printed"' EXIT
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
