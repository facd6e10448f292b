#!/usr/bin/env bash
# The hints that the program gives a person at a terminal, on standard error, beside the menu's
# dialogue: a Chinese locale that is not installed is believed by its name (the menu shows in
# UTF-8) and said so, in Chinese; a list named on the command line is named; an answer cut at
# its 49 bytes says what it kept; a folder without a list says how to open one elsewhere.
# tmux runs the program. Skipped (77) where tmux is missing.
#
#   hints_terminal.sh PROGRAM SAMPLE
set -u
program=$(realpath "$1")
sample=$(realpath "$2")
socket=courses-hints-$$
command -v tmux >/dev/null || { echo "skipped: no tmux"; exit 77; }
. "$(dirname "$0")/tmux_screen.sh"

work=$(mktemp -d)
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/list" "$work/empty" "$work/state"
cp "$sample" "$work/list/vemo2.txt"

# Starts the program with `words` in the folder `where`, in the locale `locale`, at a terminal
# of a tmux server of its own.
#   start NAME WHERE LOCALE WORDS...
start() {
  tmux -L "$socket" kill-server 2>/dev/null
  socket=courses-hints-$1-$$
  local where=$2 locale=$3
  shift 3
  tmux -L "$socket" new-session -d -s courses -x 200 -y 50 \
    "cd '$where' && env -u LANGUAGE -u LC_ALL LANG='$locale' LOCPATH=/nonexistent \
       XDG_STATE_HOME='$work/state' '$program' $*; echo ENDED-\$?; sleep 30"
}

# zh_TW.UTF-8, not installed: the menu in UTF-8 all the same, and one line in Chinese on how
# to add the locale; the list named is named.
start missing "$work" zh_TW.UTF-8 "'$work/list'"
await "請選擇功能 :"
await "courses: 沒有安裝語系 zh_TW.UTF-8, 所以依它的名稱採用 UTF-8 編碼; 要加入它, 請執行: sudo localedef -i zh_TW -f UTF-8 zh_TW.UTF-8"
await "courses: 清單是 $work/list/vemo2.txt"

# A name longer than an answer keeps: what was kept is said.
long=高等計算機網路與分散式系統專題研究暨實務應用課程（一）
kept=高等計算機網路與分散式系統專題研究暨實務應用
keys 8 Enter "物理學系" Enter "$long" Enter
await "courses: 一個回答最多保留 49 個位元組 (24 個中文字); 這個回答保留為: $kept"
keys C-d
await "還有 1 筆新增的資料尚未存檔"
keys C-d
await "ENDED-0"

# No list here: the menu's own message, then how to open a list elsewhere (in English).
start empty "$work/empty" C.UTF-8
await "Cannot open vemo2.txt!!"
await "A list in another folder opens with courses FOLDER (or the folder dropped on the program); see courses --help"
keys Enter
await "ENDED-0"
echo "hints at a terminal: a locale not installed believed and named in Chinese, the list named," \
  "an answer's cut told, the way to a list elsewhere"
