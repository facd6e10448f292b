#!/usr/bin/env bash
# The menu's save of a list of about 15 MB under address-space limits (prlimit --as) from far
# too little to enough, in steps: the data file is always exactly the old list or exactly the
# new one, and the program says "as it was" only when it is, and names a failure whenever the
# file is the old one.
#   memory_limit.sh PROGRAM GENERATOR
set -euo pipefail
program=$1
generate=$2
command -v prlimit >/dev/null || { echo "no prlimit: skipped"; exit 77; }
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"
"$generate" large 1 list.txt >/dev/null
unit=$(sed -n 5p list.txt)  # the first college's first department
printf '8\n%s\nA New Teacher\n1\n\n' "$unit" >typed.txt
cp list.txt vemo2.txt
XDG_STATE_HOME=$folder/state "$program" <typed.txt >/dev/null
cp vemo2.txt saved.txt
cmp -s saved.txt list.txt && { echo "FAIL: the save without a limit changed nothing"; exit 1; }
failures=0
for mib in $(seq 24 4 120); do
  cp list.txt vemo2.txt
  rm -rf state
  status=0
  XDG_STATE_HOME=$folder/state prlimit --as=$((mib << 20)) "$program" <typed.txt >said.txt 2>&1 ||
    status=$?
  if cmp -s vemo2.txt list.txt; then
    grep -qE "Cannot|out of memory" said.txt ||
      { echo "FAIL at $mib MiB: the old list, and nothing said"; failures=$((failures + 1)); }
  elif cmp -s vemo2.txt saved.txt; then
    if grep -q "as it was" said.txt || [ "$status" -ne 0 ]; then
      echo "FAIL at $mib MiB: the new list, said to have failed (status $status)"
      failures=$((failures + 1))
    fi
  else
    echo "FAIL at $mib MiB: vemo2.txt is neither list ($(stat -c %s vemo2.txt) bytes)"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "every limit left the old list or the new one"
