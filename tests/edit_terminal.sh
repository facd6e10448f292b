#!/usr/bin/env bash
# courses --edit at a UTF-8 terminal: a text that cannot be read is reported on the screen in
# UTF-8, and the person is asked whether to edit it again, with the report at its top, or to
# leave without saving. Then courses --restore, which asks once before it restores; an edit
# that leaves courses without a listed teacher, asked about; and an edit overtaken by another
# save, carried over three ways. tmux runs the program; the editor is a script that breaks the text the
# first time and mends it the second. Skipped (77) where tmux or python3 is missing.
#
#   edit_terminal.sh PROGRAM SAMPLE
set -u
program=$(realpath "$1")
sample=$(realpath "$2")
socket=courses-edit-$$
command -v tmux >/dev/null || { echo "skipped: no tmux"; exit 77; }
command -v python3 >/dev/null || { echo "skipped: no python3"; exit 77; }
. "$(dirname "$0")/tmux_screen.sh"

work=$(mktemp -d)
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/list" "$work/tmp"
cp "$sample" "$work/list/vemo2.txt"
# The first edit writes a year that is not a number; the second finds the report on top and
# mends it, unless the file "keep-broken" says to leave it.
cat >"$work/editor.py" <<'PY'
import os, sys
path = sys.argv[1]
here = os.path.dirname(os.path.abspath(__file__))
text = open(path, encoding="utf-8").read()
rounds = os.path.join(here, "rounds")
n = int(open(rounds).read()) + 1 if os.path.exists(rounds) else 1
open(rounds, "w").write(str(n))
if n == 1:
    text = text.replace("年度: 112", "年度: 一一二", 1)
else:
    open(os.path.join(here, "handed-back"), "w").write(text.split("學校:")[0])
    if not os.path.exists(os.path.join(here, "keep-broken")):
        text = text.replace("年度: 一一二", "年度: 111", 1)
open(path, "w", encoding="utf-8").write(text)
PY

# Starts the program in the list's folder at a terminal of a tmux server of its own, named
# courses-NAME (one started on a socket right after kill-server may die with the server that
# is still going down), with VISUAL as the editor and ARGS as its options.
#   session NAME VISUAL ARGS
session() {
  tmux -L "$socket" kill-server 2>/dev/null
  socket=courses-$1-$$
  tmux -L "$socket" new-session -d -s courses -x 160 -y 50 \
    "trap : INT; cd '$work/list' && env LANG=C.UTF-8 LC_ALL=C.UTF-8 TMPDIR='$work/tmp' \
       XDG_STATE_HOME='$work/state' VISUAL='$2' '$program' $3; echo ENDED-\$?; sleep 30"
}

sessions=0
edit() {
  sessions=$((sessions + 1))
  rm -f "$work/rounds"
  session "edit-$sessions" "python3 $work/editor.py" --edit
}

# Edited again: the report comes back at the text's top, and the mended text is saved.
edit
await "Edit the text again (e), or leave without saving (q)? [e]"
screen | grep -qxF "$work/tmp/$(ls "$work/tmp")/list.txt: line 12: 年度 must be a number" ||
  fail "the report is not on the screen in UTF-8, with the text's full path"
keys e Enter
await "ENDED-"
screen | grep -qF "ENDED-0" || fail "the mended edit did not end well"
screen | grep -qF "vemo2.txt saved: 3 colleges, 10 units" || fail "no summary"
grep -qxF "# !! list.txt: line 14: 年度 must be a number" "$work/handed-back" ||
  fail "the text came back without its report: $(cat "$work/handed-back")"
iconv -f CP950 -t UTF-8 "$work/list/vemo2.txt" | sed -n 13p | grep -qx 111 ||
  fail "the mended year is not saved"
cp "$work/list/vemo2.txt" "$work/edited"

# Left without saving: nothing saved, nothing left behind.
cp "$sample" "$work/list/vemo2.txt"
touch "$work/keep-broken"
edit
await "Edit the text again (e), or leave without saving (q)? [e]"
keys e Enter
await "Edit the text again (e), or leave without saving (q)? [e]" 2
keys q Enter
await "ENDED-"
screen | grep -qF "vemo2.txt: nothing was saved" || fail "leaving does not say nothing was saved"
screen | grep -qF "ENDED-1" || fail "leaving without saving ends well"
cmp -s "$sample" "$work/list/vemo2.txt" || fail "the list changed"
[ -z "$(ls -A "$work/tmp")" ] || fail "the text was left behind: $(ls -A "$work/tmp")"

# Ctrl-C at a question: the text is kept and recorded, and the next edit offers to go on from
# it. (The shell of the session only waits on a Ctrl-C; the program gets it as it would.)
cp "$sample" "$work/list/vemo2.txt"
edit
await "Edit the text again (e), or leave without saving (q)? [e]"
keys C-c
await "ENDED-"
screen | grep -qF "vemo2.txt was not saved; the edited text is kept in $work/tmp/" ||
  fail "Ctrl-C at the question: the kept text is not named"
[ -n "$(ls -A "$work/tmp")" ] || fail "Ctrl-C at the question: the text is not kept"
session interrupted "true" "--edit"
await "Go on from it (g), or start anew and remove it (n)? [g]"
screen | grep -qF "An edit of vemo2.txt that was not saved is kept in $work/tmp/" ||
  fail "Ctrl-C at the question: the next edit does not offer the kept text"
keys n Enter
await "ENDED-"
[ -z "$(ls -A "$work/tmp")" ] || fail "Ctrl-C, then started anew: the kept text is left"
rm -f "$work/keep-broken"
echo "edit at a terminal: asked again with the report on top, mended and saved; left unsaved;"
echo "  a text kept by Ctrl-C at the question offered by the next edit"

# A restore at a terminal shows the version and asks once: no by default, then yes.
restore() { session "restore-$1" true "--restore 1"; }
cp "$work/edited" "$work/list/vemo2.txt"
restore 1
await "Restore vemo2.txt to this version? [y/N]"
screen | grep -qE "^1  [0-9-]+ [0-9:]+  by .*, an edit: held 3 colleges, 10 units" ||
  fail "the version's line is not shown"
keys Enter
await "ENDED-"
screen | grep -qF "vemo2.txt: nothing was restored" || fail "no does not say nothing was restored"
screen | grep -qF "ENDED-1" || fail "a restore declined does not end with 1"
cmp -s "$work/edited" "$work/list/vemo2.txt" || fail "a restore declined changed the list"
restore 2
await "Restore vemo2.txt to this version? [y/N]"
keys y Enter
await "ENDED-"
screen | grep -qF "ENDED-0" || fail "the restore did not end well"
screen | grep -qF "vemo2.txt restored from version 1" || fail "the restore does not say so"
cmp -s "$sample" "$work/list/vemo2.txt" || fail "the restored list is not the version"
echo "restore at a terminal: the version shown, no by default, then restored on yes"

# A teacher renamed on the 教師 line alone leaves courses without a listed teacher: asked
# first; edited again, then saved so on the person's word.
cp "$sample" "$work/list/vemo2.txt"
cat >"$work/rename.sh" <<'SH'
#!/bin/sh
# The first time only: the teacher's own line, not the courses'.
[ -e "$(dirname "$0")/renamed" ] && exit 0
touch "$(dirname "$0")/renamed"
exec sed -i 's/^    教師: 李小華$/    教師: 李曉華/' "$1"
SH
chmod +x "$work/rename.sh"
session links "$work/rename.sh" "--edit"
await "Save it so (s), or edit the text again (e)? [e]"
screen | grep -qF "In the edited text, 2 courses name a teacher who is not listed" ||
  fail "the unlisted courses are not told before the question"
keys Enter
await "Save it so (s), or edit the text again (e)? [e]" 2
keys s Enter
await "ENDED-"
screen | grep -qF "ENDED-0" || fail "saved on the person's word: not a good end"
iconv -f CP950 -t UTF-8 "$work/list/vemo2.txt" | grep -qx "李曉華" || fail "the rename is not saved"
echo "links broken at a terminal: asked, edited again, saved on the person's word"

# Another copy saves while the editor runs: at a terminal the edit is carried over, three
# ways. The editor's first round changes the first course's semester and has the list changed
# beside it (the "other" file says how); a second round leaves the marks of a conflict, and a
# third keeps the edit's side.
cat >"$work/overtaken.py" <<'PY'
import os, re, sys
path = sys.argv[1]
here = os.path.dirname(os.path.abspath(__file__))
rounds = os.path.join(here, "overtaken-rounds")
n = int(open(rounds).read()) + 1 if os.path.exists(rounds) else 1
open(rounds, "w").write(str(n))
text = open(path, encoding="utf-8").read()
if n == 1:
    text = text.replace("學期: 1", "學期: 2", 1)
    other = open(os.path.join(here, "other")).read().strip()
    data = open("vemo2.txt", encoding="cp950").read()
    if other == "teacher":
        data = data.replace("物理學系\n3\n", "物理學系\n4\n林志明\n", 1)
    else:
        data = data.replace("PHYS1001\n112\n1\n", "PHYS1001\n112\n3\n", 1)
    open("vemo2.txt", "w", encoding="cp950").write(data)
elif n == 3:
    text = re.sub(r"<<<<<<< [^\n]*\n(.*?)=======\n.*?>>>>>>> [^\n]*\n", r"\1", text, flags=re.S)
    text = "\n".join(l for l in text.split("\n") if not l.startswith("# !! ")) 
open(path, "w", encoding="utf-8").write(text)
PY
overtaken() {
  rm -f "$work/overtaken-rounds"
  echo "$1" >"$work/other"
  cp "$sample" "$work/list/vemo2.txt"
  session overtaken-$1 "python3 $work/overtaken.py" "--edit"
}
overtaken teacher
await "Carry the edit over onto the list as it is now (c), or leave without saving (q)? [c]"
keys Enter
await "ENDED-"
screen | grep -qF "Carried over onto the list as it is now: see that the text is right." ||
  fail "carried over: not said"
screen | grep -qF "ENDED-0" || fail "carried over: not saved"
list=$(iconv -f CP950 -t UTF-8 "$work/list/vemo2.txt")
printf '%s\n' "$list" | grep -qx "林志明" || fail "carried over: the other copy's teacher is lost"
printf '%s\n' "$list" | sed -n 15p | grep -qx 2 || fail "carried over: the edit's semester is lost"
overtaken semester
await "Carry the edit over onto the list as it is now (c), or leave without saving (q)? [c]"
keys c Enter
await "Edit the text again (e), or leave without saving (q)? [e]"
screen | grep -qF "between <<<<<<< and >>>>>>>: keep what you want and remove the marks." ||
  fail "a conflict: not said"
screen | grep -qF "a mark of a carried-over edit where both sides changed these lines" ||
  fail "a conflict: the marks are not refused"
keys e Enter
await "ENDED-"
screen | grep -qF "ENDED-0" || fail "a conflict resolved: not saved"
iconv -f CP950 -t UTF-8 "$work/list/vemo2.txt" | sed -n 14p | grep -qx 2 ||
  fail "a conflict resolved: the side kept is not saved"
echo "overtaken at a terminal: carried over three ways; a conflict marked, refused, resolved, saved"

# An edit whose editor failed keeps what was typed; the next edit at a terminal finds it and
# goes on from it, carried over onto the list as it is by then.
cat >"$work/fails.py" <<'PY'
import sys
path = sys.argv[1]
text = open(path, encoding="utf-8").read().replace("學期: 1", "學期: 2", 1)
open(path, "w", encoding="utf-8").write(text)
sys.exit(1)
PY
cp "$sample" "$work/list/vemo2.txt"
rm -rf "$work/tmp"/*
session kept-1 "python3 $work/fails.py" "--edit"
await "ENDED-"
screen | grep -qF "The edited text is kept in $work/tmp/" || fail "the failed editor's text is not kept"
python3 - "$work/list/vemo2.txt" <<'PY'
import sys
data = open(sys.argv[1], encoding="cp950").read().replace("物理學系\n3\n", "物理學系\n4\n林志明\n", 1)
open(sys.argv[1], "w", encoding="cp950").write(data)
PY
session kept-2 "true" "--edit"
await "Go on from it (g), or start anew and remove it (n)? [g]"
screen | grep -qF "An edit of vemo2.txt that was not saved is kept in $work/tmp/" ||
  fail "the kept text is not named"
keys Enter
await "ENDED-"
screen | grep -qF "ENDED-0" || fail "going on from the kept text: not saved"
list=$(iconv -f CP950 -t UTF-8 "$work/list/vemo2.txt")
printf '%s\n' "$list" | grep -qx "林志明" || fail "going on: the list's own change is lost"
printf '%s\n' "$list" | sed -n 15p | grep -qx 2 || fail "going on: the kept edit is lost"
[ -z "$(ls -A "$work/tmp")" ] || fail "going on: the kept text is left: $(ls -A "$work/tmp")"

# Started anew instead: the kept text is removed, and the list handed out as it is.
session kept-3 "python3 $work/fails.py" "--edit"
await "ENDED-"
[ -n "$(ls -A "$work/tmp")" ] || fail "the failed editor's text is not kept, the second time"
cp "$work/list/vemo2.txt" "$work/before-anew"
session kept-4 "true" "--edit"
await "Go on from it (g), or start anew and remove it (n)? [g]"
keys n Enter
await "ENDED-"
screen | grep -qF "vemo2.txt: nothing changed" || fail "started anew: the list's own text was not handed out"
cmp -s "$work/before-anew" "$work/list/vemo2.txt" || fail "started anew: the list changed"
[ -z "$(ls -A "$work/tmp")" ] || fail "started anew: the kept text is left: $(ls -A "$work/tmp")"
echo "a kept text found again at a terminal: carried over onto the list and saved, then removed;"
echo "  or started anew, and removed"
