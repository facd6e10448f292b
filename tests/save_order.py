#!/usr/bin/env python3
"""The order of a save's system calls, which no kill can show: a power cut after a save must
find the old file or the whole new one, and never a torn one. strace records the program as it
adds a teacher and saves; the checks below read that record. Skipped (77) without strace.

    save_order.py PROGRAM SAMPLE
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

CALL = re.compile(r'^\d+\s+(\w+)\((.*)\)\s+=\s+(-?\d+)(?:<([^>]*)>)?')
FD = re.compile(r'^(\d+)<([^>]*)>')
WRITE_FLAGS = ('O_WRONLY', 'O_RDWR', 'O_CREAT', 'O_TRUNC')


def fail(message, trace):
    print('FAIL: ' + message)
    print(''.join(trace))
    sys.exit(1)


def record(program, folder):
    typed = '8\n物理學系\n新老師\n1\n\n'.encode('big5')
    trace = os.path.join(folder, '..', os.path.basename(folder) + '.trace')
    subprocess.run(['strace', '-f', '-qq', '-y', '-s', '0', '-o', trace, '-e',
                    'trace=open,openat,creat,write,pwrite64,fsync,fdatasync,close,rename,'
                    'renameat,renameat2,flock,truncate,ftruncate', program],
                   input=typed, stdout=subprocess.DEVNULL, cwd=folder, check=True)
    with open(trace, encoding='utf-8', errors='replace') as f:
        lines = f.readlines()
    os.remove(trace)
    return lines


def parse(lines):
    """(call, first argument's fd and path, whole arguments, returned fd's path) per call."""
    calls = []
    for line in lines:
        m = CALL.match(line)
        if not m:
            continue
        name, args, _, returned = m.groups()
        fd = FD.match(args)
        calls.append((name, (fd.group(1), fd.group(2)) if fd else (None, None), args, returned))
    return calls


def main():
    if shutil.which('strace') is None:
        print('skipped: no strace')
        return 77
    program, sample = os.path.realpath(sys.argv[1]), sys.argv[2]
    with tempfile.TemporaryDirectory() as folder:
        folder = os.path.realpath(folder)
        shutil.copy(sample, os.path.join(folder, 'vemo2.txt'))
        lines = record(program, folder)
        calls = parse(lines)
        data = os.path.join(folder, 'vemo2.txt')
        check(calls, folder, data, lines)
        if os.listdir(folder) != ['vemo2.txt']:
            fail('left beside the file: %s' % os.listdir(folder), lines)
    print('save order: exclusive new file beside the old, written, synced, renamed over it, '
          'folder synced, all under the lock; the data file never opened for writing')
    return 0


def check(calls, folder, data, lines):
    def index(predicate, start=0, what='call'):
        for i in range(start, len(calls)):
            if predicate(calls[i]):
                return i
        fail('no ' + what, lines)

    # The data file is only ever opened for reading.
    for name, _, args, returned in calls:
        if name in ('open', 'openat', 'creat') and returned == data:
            if name == 'creat' or any(flag in args for flag in WRITE_FLAGS):
                fail('the data file was opened for writing: ' + args, lines)
        if name == 'truncate' and '"vemo2.txt"' in args:
            fail('the data file was truncated', lines)

    # The new bytes go to a file created exclusively beside the data file.
    created = index(lambda c: c[0] in ('open', 'openat') and 'O_CREAT' in c[2]
                    and 'O_EXCL' in c[2], what='exclusively created file')
    temp = calls[created][3]
    if os.path.dirname(temp) != folder or temp == data:
        fail('the new file is not beside the data file: %s' % temp, lines)
    temp_calls = [i for i, c in enumerate(calls) if c[1][1] == temp]
    writes = [i for i in temp_calls if calls[i][0] in ('write', 'pwrite64')]
    synced = index(lambda c: c[0] in ('fsync', 'fdatasync') and c[1][1] == temp,
                   what='sync of the new file')
    if not writes or max(writes) > synced:
        fail('a write to the new file comes after its sync, or there is none', lines)

    # The sync precedes the rename onto the data file; the folder is synced after it.
    renamed = index(lambda c: c[0].startswith('rename')
                    and os.path.basename(temp) in c[2] and '"vemo2.txt"' in c[2],
                    what='rename of the new file onto the data file')
    if synced > renamed:
        fail('the new file is synced after the rename', lines)
    index(lambda c: c[0] in ('fsync', 'fdatasync') and c[1][1] == folder, renamed + 1,
          what='sync of the folder after the rename')

    # The look at the disk and the rename happen while the lock is held.
    locked = index(lambda c: c[0] == 'flock' and 'LOCK_EX' in c[2], what='lock')
    lock_fd = calls[locked][1][0]
    released = index(lambda c: (c[0] == 'close' or (c[0] == 'flock' and 'LOCK_UN' in c[2]))
                     and c[1][0] == lock_fd, locked + 1, what='release of the lock')
    looked = index(lambda c: c[0] in ('open', 'openat') and c[3] == data, locked + 1,
                   what='look at the data file under the lock')
    if not locked < looked < renamed < released:
        fail('the look (%d) and the rename (%d) are not inside the lock (%d to %d)'
             % (looked, renamed, locked, released), lines)


if __name__ == '__main__':
    sys.exit(main())
