#!/usr/bin/env bash
# The menu's save of a list of about 15 MB under address-space limits (prlimit --as) at every
# MiB from far too little to enough, both the round trip (a save of the list as it is) and a
# save that changes it and keeps a version: the data file is always exactly the old list or
# exactly the new one, the program says "as it was" only when it is, names a failure whenever
# the file is the old one, and never ends by a signal (the stack, too, must not run out).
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
printf '1\n\n' >round-trip.txt
printf '8\n%s\nA New Teacher\n1\n\n' "$unit" >keeping.txt
failures=0
for save in round-trip keeping; do
  cp list.txt vemo2.txt
  rm -rf state
  XDG_STATE_HOME=$folder/state "$program" <$save.txt >/dev/null
  cp vemo2.txt saved.txt
  if [ $save = keeping ] && cmp -s saved.txt list.txt; then
    echo "FAIL: the save without a limit changed nothing"
    exit 1
  fi
  for mib in $(seq 32 160); do
    cp list.txt vemo2.txt
    rm -rf state
    status=0
    XDG_STATE_HOME=$folder/state prlimit --as=$((mib << 20)) "$program" <$save.txt >said.txt 2>&1 ||
      status=$?
    where="$save at $mib MiB"
    if [ "$status" -ge 128 ]; then
      echo "FAIL $where: ended by signal $((status - 128))"
      failures=$((failures + 1))
    elif cmp -s vemo2.txt list.txt; then
      # The old list: a save that would have changed it said why not. (A round trip's old list
      # is its new one too.)
      if [ $save = keeping ] && ! grep -qE "Cannot|out of memory" said.txt; then
        echo "FAIL $where: the old list, and nothing said"
        failures=$((failures + 1))
      fi
    elif cmp -s vemo2.txt saved.txt; then
      if grep -q "as it was" said.txt || [ "$status" -ne 0 ]; then
        echo "FAIL $where: the new list, said to have failed (status $status)"
        failures=$((failures + 1))
      fi
    else
      echo "FAIL $where: vemo2.txt is neither list ($(stat -c %s vemo2.txt) bytes)"
      failures=$((failures + 1))
    fi
  done
done
[ "$failures" -eq 0 ] || exit 1
echo "every limit from 32 to 160 MiB left the old list or the new one, and no run ended by a signal"
