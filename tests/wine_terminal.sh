#!/usr/bin/env bash
# The Windows program in a console, as Wine makes one of the terminal it runs in: tmux on a
# UTF-8 terminal runs it, the test types in Chinese and reads the answers off the screen. The
# program must show and read Chinese through the console's wide-character interface and
# refuse a character that Big5 lacks, and take a Ctrl-C at the menu as the Linux terminal does. Skipped (77) without tmux or wine.
#
#   wine_terminal.sh PROGRAM.EXE SAMPLE
set -u
program=$(realpath "$1")
sample=$(realpath "$2")
socket=courses-wine-terminal-$$
folder=$(mktemp -d)
command -v tmux >/dev/null && command -v wine >/dev/null || { echo "skipped: no tmux or wine"; exit 77; }
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$folder"' EXIT
cp "$sample" "$folder/vemo2.txt"

. "$(dirname "$0")/tmux_screen.sh"

tmux -L "$socket" new-session -d -s courses -x 100 -y 60 \
  "cd '$folder' && env LANG=C.UTF-8 LC_ALL=C.UTF-8 wine '$program'; sleep 30"
await "請選擇功能 :"
showsThePhysicsTeachers
keys 8 Enter
await "請輸入系所名稱:" 2
keys "物理學系" Enter
await "請輸入教師姓名:"
keys "😀" Enter
await "輸入的文字有 Big5 沒有的字, 這一行不算!!"
# The same question again, and the next line is the answer: here none.
await "請輸入教師姓名:" 2
screen | grep -A1 -F "這一行不算!!" | tail -n 1 | grep -q "^請輸入教師姓名:" ||
  fail "the question is not asked again alone"
keys Enter
await "未輸入教師姓名資料!!"
keys 1 Enter
await "Press <enter> to continue ..."
keys Enter
tr -d "\r" <"$folder/vemo2.txt" | cmp -s "$sample" - || fail "the list changed"  # CR LF on Windows

# Ctrl-C at the menu: with nothing unsaved it ends the program as it always did; with an
# addition not saved the first warns as one Ctrl-Z does and shows the menu again, the second
# ends without saving. (The session's shell only waits on a Ctrl-C.)
interrupted() {
  tmux -L "$socket" kill-server 2>/dev/null
  socket=$1
  tmux -L "$socket" new-session -d -s courses -x 100 -y 60 \
    "trap : INT; cd '$folder' && env LANG=C.UTF-8 LC_ALL=C.UTF-8 wine '$program'; \
     echo ENDED; sleep 30"
  await "請選擇功能 :"
}
first=$socket
interrupted "$first-interrupted"
keys C-c
await ENDED
interrupted "$first-interrupted-2"
keys 8 Enter
await "請輸入系所名稱:"
keys "物理學系" Enter
await "請輸入教師姓名:"
keys "新老師" Enter
await "請選擇功能 :" 2
keys C-c
await "還有 1 筆新增的資料尚未存檔：選 1 存檔，再按一次 Ctrl-Z、Enter 則不存檔就結束。"
await "請選擇功能 :" 3
sleep 1
screen | grep -qF ENDED && fail "the first Ctrl-C with an addition not saved ended the program"
keys 2 Enter
await "請輸入教師姓名:" 2
keys "新老師" Enter  # the menu reads on as before
await "請選擇功能 :" 4
keys C-c
await ENDED
tr -d "\r" <"$folder/vemo2.txt" | cmp -s "$sample" - || fail "the second Ctrl-C saved"
socket=$first

# A path that code page 950 cannot hold shows whole: the copy that an unfinished save of a list
# in a folder named 課程王堃 (堃, a character of names) left, which the program names at start.
list="$folder/課程王堃"
mkdir "$list"
cp "$sample" "$list/vemo2.txt"
key=$(printf 'Z:%s\\vemo2.txt' "$list" | sed 's|/|\\|g; s|%|%25|g; s|:|%3A|g; s|\\|%5C|g')
user=$(id -un)
state="${WINEPREFIX:-$HOME/.wine}/drive_c/users/$user/AppData/Local/courses"
mkdir -p "$state"
cp "$sample" "$state/$key"
tmux -L "$first-interrupted-2" kill-server 2>/dev/null
# A server of its own: one that is still going down could take the new session with it.
socket=$first-path
trap 'tmux -L "$first" kill-server 2>/dev/null; tmux -L "$socket" kill-server 2>/dev/null
rm -rf "$folder" "$state/$key"' EXIT
tmux -L "$socket" new-session -d -s courses -x 200 -y 60 \
  "cd '$list' && env LANG=C.UTF-8 LC_ALL=C.UTF-8 wine '$program'; sleep 30"
await "請選擇功能 :"
screen | grep -qF "did not finish: a copy of the list from before it is in C:\\users\\$user\\AppData\\Local\\courses\\Z%3A%5Ctmp" ||
  fail "the unfinished save's copy is not named"
screen | grep -qF "課程王堃%5Cvemo2.txt" || fail "the path does not show 堃"
keys 1 Enter
await "Press <enter> to continue ..."
keys Enter
echo "wine terminal: the console showed and read Chinese; 😀 refused and asked again; Ctrl-C at the menu warns of an addition not saved, then ends; a path with 堃, which code page 950 lacks, shown whole"
