#!/usr/bin/env bash
# The program as a person meets it on a UTF-8 terminal: tmux runs the try command (which runs
# the program under luit), the test types a lookup in Chinese and reads the answer off the
# screen. Skipped (77) where tmux or luit's Big5 tables are missing.
#
#   terminal.sh SOURCE_DIR
set -u
root=$(realpath "$1")
socket=courses-terminal-$$
fail() {
  echo "FAIL: $*"
  tmux -L "$socket" capture-pane -p -t courses 2>/dev/null
  exit 1
}
command -v tmux >/dev/null || { echo "skipped: no tmux"; exit 77; }
[ "$(printf '\244\244' | luit -encoding Big5 -c 2>/dev/null)" = "中" ] ||
  { echo "skipped: luit cannot read Big5 here (x11-utils, xfonts-encodings)"; exit 77; }
trap 'tmux -L "$socket" kill-server 2>/dev/null' EXIT

screen() { tmux -L "$socket" capture-pane -p -t courses -S -200; }
# Waits until the screen shows $1 (at most 30 s).
await() {
  for _ in $(seq 300); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the screen never showed: $1"
}
keys() { tmux -L "$socket" send-keys -t courses "$@"; }

tmux -L "$socket" new-session -d -s courses -x 100 -y 60 \
  "env LANG=C.UTF-8 LC_ALL=C.UTF-8 '$root/scripts/try'; sleep 30"
await "請選擇功能 :"  # the screen keeps no trailing blanks
keys 6 Enter
await "請輸入系所名稱:"
keys "物理學系" Enter
await "學系名稱: 物理學系"
for teacher in 王大明 李小華 陳建國; do
  screen | grep -qE "^ {13}$teacher\$" || fail "no line for $teacher"
done
keys 1 Enter
await "Press <enter> to continue ..."
keys Enter
echo "terminal: typed 物理學系 in UTF-8 and read its three teachers on the screen"
