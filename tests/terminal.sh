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
. "$(dirname "$0")/tmux_screen.sh"

# The try command's copy and the state folder are the test's own, never the tester's.
scratch=$(mktemp -d)
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$scratch"' EXIT
tried=$scratch/try
export XDG_STATE_HOME=$scratch/state
# A list with a teacher whose name would set the title and clear the screen.
hostile=$scratch/hostile
mkdir "$hostile"
printf '大學\n1\n學院\n1\n物理學系\n2\n壞\033]2;HACKED\007\033[2J人\n好人\n0\n0\n' |
  iconv -f UTF-8 -t BIG5 >"$hostile/vemo2.txt"
tmux -L "$socket" new-session -d -s courses -x 100 -y 80 \
  "env LANG=C.UTF-8 LC_ALL=C.UTF-8 COURSES_TRY_FOLDER='$tried' '$root/scripts/try'; echo ENDED-1;
   env LANG=C.UTF-8 LC_ALL=C.UTF-8 COURSES_TRY_FOLDER='$tried' '$root/scripts/try'; echo ENDED-2;
   env LANG=C.UTF-8 LC_ALL=C.UTF-8 COURSES_TRY_FOLDER='$tried' '$root/scripts/try'; echo ENDED-3;
   cd '$hostile' && env LANG=C.UTF-8 LC_ALL=C.UTF-8 '$root/build/courses'; echo ENDED-4;
   sleep 30"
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

# A refused line is asked again, and the next line is the answer.
keys 8 Enter "物理學系" Enter "😀" Enter
await "輸入的文字有 Big5 沒有的字, 這一行不算!!"
await "請輸入教師姓名:" 2
screen | grep -A1 -F "這一行不算!!" | tail -n 1 | grep -q "^請輸入教師姓名:" ||
  fail "the question is not asked again alone"
keys "新來的" Enter 6 Enter "物理學系" Enter
await "學系名稱: 物理學系" 2
screen | grep -qE "^ {13}新來的 *\$" || fail "the name typed after the refused line is not added"
screen | grep -qF "未輸入教師姓名資料!!" && fail "the refused line was taken for an empty answer"
name=一二三四五六七八九十一二三四五六七八九十一二三四
keys 8 Enter "物理學系" Enter "$name" Enter 6 Enter "物理學系" Enter
await "學系名稱: 物理學系" 3
screen | grep -qE "^ {9}$name\$" || fail "the 24-character name is not whole"
keys 1 Enter
await "Press <enter> to continue ..."
keys Enter
grep -q "$(printf '%s' "$name" | iconv -f UTF-8 -t BIG5)" "$tried/vemo2.txt" ||
  fail "the saved list lacks the 24-character name in Big5"
await ENDED-1

# One Ctrl-D is one end: at the menu it ends the dialogue, and the pause with it.
await "請選擇功能 :" 4
keys C-d
await ENDED-2
# At a text prompt it is the empty answer, and the end of the input.
await "請選擇功能 :" 5
keys 8 Enter
await "請輸入系所名稱:" 5
keys C-d
await "未輸入系所名稱資料!!"
await ENDED-3

# A name shows as text: its controls as escapes, the title and the screen left alone.
await "請選擇功能 :" 7
keys 6 Enter "物理學系" Enter
await "好人"
screen | grep -qF '壞^[]2;HACKED^G^[[2J人' || fail "the name's controls are not shown as escapes"
[ "$(tmux -L "$socket" display-message -p -t courses '#{pane_title}')" != HACKED ] ||
  fail "a name changed the terminal's title"
screen | grep -qF ENDED-3 || fail "a name cleared the screen"
keys C-d
await ENDED-4

# An addition not saved: the first Ctrl-D at the menu says so and shows the menu again; the
# second ends without saving.
cp "$hostile/vemo2.txt" "$hostile/before"
tmux -L "$socket" kill-server 2>/dev/null
socket=courses-unsaved-$$  # a server of its own: one started at once on the old socket may die
tmux -L "$socket" new-session -d -s courses -x 100 -y 40 \
  "cd '$hostile' && env LANG=C.UTF-8 LC_ALL=C.UTF-8 '$root/build/courses'; echo ENDED-5; sleep 30"
await "請選擇功能 :"
keys 8 Enter "物理學系" Enter "新老師" Enter
await "請選擇功能 :" 2
keys C-d
await "還有 1 筆新增的資料尚未存檔：選 1 存檔，再按一次 Ctrl-D 則不存檔就結束。"
await "請選擇功能 :" 3
screen | grep -qF ENDED-5 && fail "the first Ctrl-D with an addition not saved ended the dialogue"
keys C-d
await ENDED-5
cmp -s "$hostile/before" "$hostile/vemo2.txt" || fail "the second Ctrl-D saved"

# The same with Ctrl-C: the first warns and shows the menu again, the second ends without
# saving. (The session's shell only waits on a Ctrl-C; the program gets it as it would.)
tmux -L "$socket" kill-server 2>/dev/null
socket=courses-interrupted-$$
tmux -L "$socket" new-session -d -s courses -x 100 -y 40 \
  "trap : INT; cd '$hostile' && env LANG=C.UTF-8 LC_ALL=C.UTF-8 '$root/build/courses'; \
   echo ENDED-\$?; sleep 30"
await "請選擇功能 :"
keys C-c  # with nothing unsaved, a Ctrl-C is what it always was
await "ENDED-130"
tmux -L "$socket" kill-server 2>/dev/null
socket=courses-interrupted-2-$$
tmux -L "$socket" new-session -d -s courses -x 100 -y 40 \
  "trap : INT; cd '$hostile' && env LANG=C.UTF-8 LC_ALL=C.UTF-8 '$root/build/courses'; \
   echo ENDED-\$?; sleep 30"
await "請選擇功能 :"
keys 8 Enter "物理學系" Enter "新老師" Enter
await "請選擇功能 :" 2
keys C-c
await "還有 1 筆新增的資料尚未存檔：選 1 存檔，再按一次 Ctrl-D 則不存檔就結束。"
await "請選擇功能 :" 3
screen | grep -qF ENDED- && fail "the first Ctrl-C with an addition not saved ended the program"
keys C-c
await "ENDED-130"
cmp -s "$hostile/before" "$hostile/vemo2.txt" || fail "the second Ctrl-C saved"
echo "terminal: read and typed in UTF-8 with no helper; columns line up, 😀 refused and asked" \
  "again, a 24-character name kept, one Ctrl-D ends at the menu and at a text prompt, a" \
  "name's controls shown as escapes; with an addition not saved, the first Ctrl-D or Ctrl-C" \
  "warns"
