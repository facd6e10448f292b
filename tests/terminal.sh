#!/usr/bin/env bash
# The program as a person meets it on a UTF-8 terminal, with no helper between: tmux runs the
# try command, the test types in Chinese and reads the answers off the screen. The columns of
# a unit's course list must line up on the screen (display columns, not bytes), a character
# that Big5 lacks is refused, and a 24-character name (72 bytes typed) is kept whole.
# Skipped (77) where tmux is missing.
#
#   terminal.sh SOURCE_DIR
set -u
root=$(realpath "$1")
socket=courses-terminal-$$
command -v tmux >/dev/null || { echo "skipped: no tmux"; exit 77; }
trap 'tmux -L "$socket" kill-server 2>/dev/null' EXIT

. "$(dirname "$0")/tmux_screen.sh"

tmux -L "$socket" new-session -d -s courses -x 100 -y 80 \
  "env LANG=C.UTF-8 LC_ALL=C.UTF-8 '$root/scripts/try'; sleep 30"
await "請選擇功能 :"  # the screen keeps no trailing blanks
showsThePhysicsTeachers

keys 5 Enter
await "請輸入系所名稱:" 2
keys "物理學系" Enter
await "學系名稱: 物理學系" 2
# Every course row of 物理學系 fills its five fields exactly: 52 columns on the screen.
screen | python3 -c '
import sys, unicodedata
import re
rows = [l for l in sys.stdin.read().split("\n") if re.match(r" {6}.*(PHYS|MATH)[0-9]{4} ", l)]
width = lambda l: sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in l)
sys.exit(0 if len(rows) == 7 and {width(r) for r in rows} == {52} else
         "rows %s, widths %s" % (len(rows), [width(r) for r in rows]))' ||
  fail "the course rows do not line up"

keys 8 Enter "物理學系" Enter "😀" Enter
await "輸入的文字有 Big5 沒有的字, 這一行不算!!"
await "未輸入教師姓名資料!!"
name=一二三四五六七八九十一二三四五六七八九十一二三四
keys 8 Enter "物理學系" Enter "$name" Enter 6 Enter "物理學系" Enter
await "學系名稱: 物理學系" 3
screen | grep -qE "^ {9}$name\$" || fail "the 24-character name is not whole"
keys 1 Enter
await "Press <enter> to continue ..."
keys Enter
grep -q "$(printf '%s' "$name" | iconv -f UTF-8 -t BIG5)" "$root/build/try/vemo2.txt" ||
  fail "the saved list lacks the 24-character name in Big5"
echo "terminal: read and typed in UTF-8 with no helper; columns line up, 😀 refused, a" \
  "24-character name kept"
