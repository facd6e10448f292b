# The verbs of the screen tests, sourced by them: a tmux server on the socket $socket runs
# the session "courses"; these read its screen and type into it.

# Fails the test with the screen as it stands.
fail() {
  echo "FAIL: $*"
  tmux -L "$socket" capture-pane -p -t courses -S -300 2>/dev/null
  exit 1
}

screen() { tmux -L "$socket" capture-pane -p -t courses -S -300; }

# Waits until the screen shows $1 on $2 lines or more (one by default; at most 60 s).
await() {
  for _ in $(seq 600); do
    [ "$(screen | grep -cF -- "$1")" -ge "${2:-1}" ] && return 0
    sleep 0.1
  done
  fail "the screen never showed: $1"
}

keys() { tmux -L "$socket" send-keys -t courses "$@"; }

# Function 6 for 物理學系, typed in UTF-8: its three teachers, each in its 10-column field
# after nine blanks (trailing blanks, which some consoles leave, do not count).
showsThePhysicsTeachers() {
  keys 6 Enter
  await "請輸入系所名稱:"
  keys "物理學系" Enter
  await "學系名稱: 物理學系"
  for teacher in 王大明 李小華 陳建國; do
    screen | grep -qE "^ {13}$teacher *\$" || fail "no line for $teacher"
  done
}
