#!/usr/bin/env python3
"""The order of a save's system calls, which no kill can show: a power cut after a save must
find the old file or the whole new one, and never a torn one. strace records the program as it
adds a teacher and saves; the checks below read that record. Skipped (77) without strace.

As root it also records a save in place: the user nobody, who may write the file but not its
folder, saves through a backup in a state folder of their own.

    save_order.py PROGRAM SAMPLE
"""
import os
import pwd
import re
import shutil
import subprocess
import sys
import tempfile

CALL = re.compile(r'^\d+\s+(\w+)\((.*)\)\s+=\s+(-?\d+)(?:<([^>]*)>)?')
FD = re.compile(r'^(\d+)<([^>]*)>')


def fail(message, trace):
    print('FAIL: ' + message)
    print(''.join(trace))
    sys.exit(1)


def record(program, folder, user=None, env=None, typed='8\n物理學系\n新老師\n1\n\n'):
    typed = typed.encode('big5')
    trace = os.path.join(folder, '..', os.path.basename(folder) + '.trace')
    as_user = ['-u', user] if user else []
    try:
        subprocess.run(['strace', '-f', '-qq', '-y', '-s', '0', '-o', trace] + as_user + ['-e',
                        'trace=open,openat,creat,write,pwrite64,fsync,fdatasync,close,rename,'
                        'renameat,renameat2,link,linkat,flock,fcntl,newfstatat,truncate,'
                        'ftruncate,unlink,unlinkat',
                        program],
                       input=typed, stdout=subprocess.DEVNULL, cwd=folder, check=True, env=env)
        with open(trace, encoding='utf-8', errors='replace') as f:
            return f.readlines()
    finally:
        if os.path.exists(trace):  # a run that fails leaves nothing behind either
            os.remove(trace)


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
        state = tempfile.mkdtemp()
        try:
            lines = record(program, folder, env=dict(os.environ, XDG_STATE_HOME=state))
            calls = parse(lines)
            data = os.path.join(folder, 'vemo2.txt')
            check(calls, folder, data, lines)
            check_version(calls, state, folder, lines)
            # The save of the list as it was writes no byte anywhere and replaces nothing.
            lines = record(program, folder, env=dict(os.environ, XDG_STATE_HOME=state),
                           typed='1\n\n')
            for name, (_, path), args, _ in parse(lines):
                if name in ('write', 'pwrite64') and path and path.startswith(folder):
                    fail('the round trip wrote to %s' % path, lines)
                removed = name in ('unlink', 'unlinkat') and path == folder and \
                    '"vemo2.txt"' in args
                if name.startswith('rename') or removed:
                    fail('the round trip replaced the list: %s %s' % (name, args), lines)
            if os.listdir(folder) != ['vemo2.txt']:
                fail('the round trip left beside the file: %s' % os.listdir(folder), lines)
        finally:
            shutil.rmtree(state)
        if os.listdir(folder) != ['vemo2.txt']:
            fail('left beside the file: %s' % os.listdir(folder), lines)
    print('save order: exclusive new file beside the old, written, synced, renamed over it, '
          'folder synced, all under the write lock on the data file; the data file never '
          'written, nor opened through a link; the replaced version written, synced and named, '
          'its folder synced, before the rename; the round trip writes nothing')
    if os.geteuid() != 0:
        print('save in place: skipped, needs root to run the program as another user')
        return 0
    with tempfile.TemporaryDirectory() as folder:
        folder = os.path.realpath(folder)
        lines, data, state = record_in_place(program, sample, folder)
        check_in_place(parse(lines), folder, data, state, lines)
    print('save in place: backup written and synced before the first write to the data file, '
          'the data file cut and synced before the backup is removed, all under the write '
          'lock on the data file')
    return 0


def record_in_place(program, sample, folder):
    """A save as nobody in a folder that nobody may read but not write; the trace, the data
    file and nobody's state folder."""
    nobody = pwd.getpwnam('nobody')
    os.chmod(folder, 0o755)
    data = os.path.join(folder, 'vemo2.txt')
    shutil.copy(sample, data)
    os.chmod(data, 0o666)
    state = os.path.join(folder, 'state')
    os.mkdir(state, 0o700)
    os.chown(state, nobody.pw_uid, nobody.pw_gid)
    # The build may stand where nobody may not enter: nobody runs a copy.
    copy = os.path.join(folder, 'program')
    os.mkdir(copy, 0o755)
    shutil.copy(program, os.path.join(copy, 'courses'))
    env = dict(os.environ, XDG_STATE_HOME=state, HOME=state)
    lines = record(os.path.join(copy, 'courses'), folder, 'nobody', env)
    return lines, data, state


def check(calls, folder, data, lines):
    def index(predicate, start=0, what='call'):
        for i in range(start, len(calls)):
            if predicate(calls[i]):
                return i
        fail('no ' + what, lines)

    # The data file is opened to be written only for its lock, and never written.
    for name, fd, args, returned in calls:
        if name in ('open', 'openat', 'creat') and returned == data:
            if name == 'creat' or any(flag in args for flag in ('O_CREAT', 'O_TRUNC')):
                fail('the data file was opened to be made anew: ' + args, lines)
            if 'O_NOFOLLOW' not in args:
                fail('the data file was opened through any link at its name: ' + args, lines)
        if name in ('write', 'pwrite64', 'ftruncate') and fd[1] == data:
            fail('the data file was written: %s(%s)' % (name, args), lines)
        if name == 'truncate' and '"vemo2.txt"' in args:
            fail('the data file was truncated', lines)

    # The new bytes go to a file created exclusively beside the data file.
    created = index(lambda c: c[0] in ('open', 'openat') and 'O_CREAT' in c[2]
                    and 'O_EXCL' in c[2] and c[3] is not None
                    and os.path.dirname(c[3]) == folder, what='exclusively created file')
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
    locked, released = lock_span(calls, folder, index, lines)
    looked = index(lambda c: c[0] in ('open', 'openat') and c[3] == data, locked + 1,
                   what='look at the data file under the lock')
    if not locked < looked < renamed < released:
        fail('the look (%d) and the rename (%d) are not inside the lock (%d to %d)'
             % (looked, renamed, locked, released), lines)


def check_version(calls, state, folder, lines):
    """The list that the save replaces is kept whole before the rename: its file in the state
    folder's history is written and synced, then named, and that folder synced."""
    def index(predicate, start=0, what='call'):
        for i in range(start, len(calls)):
            if predicate(calls[i]):
                return i
        fail('no ' + what, lines)

    history = os.path.join(state, 'courses', 'history')
    created = index(lambda c: c[0] in ('open', 'openat') and 'O_CREAT' in c[2]
                    and c[3] is not None and c[3].startswith(history + '/'),
                    what='version created in the history folder')
    version = calls[created][3]
    versions = os.path.dirname(version)
    writes = [i for i, c in enumerate(calls) if c[0] in ('write', 'pwrite64') and c[1][1] == version]
    synced = index(lambda c: c[0] in ('fsync', 'fdatasync') and c[1][1] == version, created,
                   what='sync of the version')
    if not writes or max(writes) > synced:
        fail('a write to the version comes after its sync, or there is none', lines)
    named = index(lambda c: c[0] in ('link', 'linkat', 'rename', 'renameat', 'renameat2')
                  and os.path.basename(version) in c[2] and '.txt.gz"' in c[2], synced,
                  what='the version named')
    folder_synced = index(lambda c: c[0] in ('fsync', 'fdatasync') and c[1][1] == versions,
                          named, what='sync of the history folder after the version is named')
    renamed = index(lambda c: c[0].startswith('rename') and '"vemo2.txt"' in c[2]
                    and c[1][1] == folder, what='rename onto the data file')
    if folder_synced > renamed:
        fail('the version is kept (%d) only after the list is replaced (%d)'
             % (folder_synced, renamed), lines)


def lock_span(calls, folder, index, lines):
    """Where the save lock is taken and where it is let go. It is a write lock on the data file
    itself, which only a writer of the file can take; since a save by rename puts another file
    at the name, the name is looked at after the lock is taken, to lock the file that is there
    now."""
    data = os.path.join(folder, 'vemo2.txt')
    locked = index(lambda c: c[0] == 'fcntl' and 'F_OFD_SETLK' in c[2] and 'F_WRLCK' in c[2],
                   what='write lock')
    lock_fd, locked_path = calls[locked][1]
    if locked_path != data:
        fail('the lock is taken on %s, not on the data file %s' % (locked_path, data), lines)
    checked = index(lambda c: c[0] == 'newfstatat' and c[1][1] == folder
                    and '"vemo2.txt"' in c[2] and 'AT_SYMLINK_NOFOLLOW' in c[2], locked + 1,
                    what='look at the name after the lock, to see that it holds the locked file')
    read = index(lambda c: c[0] in ('open', 'openat') and c[3] == data and 'O_RDONLY' in c[2],
                 locked + 1, what='look at the data file under the lock')
    if checked > read:
        fail('the name is checked to hold the locked file (%d) only after the save reads it (%d)'
             % (checked, read), lines)
    released = index(lambda c: c[0] == 'close' and c[1][0] == lock_fd, locked + 1,
                     what='release of the lock')
    return locked, released


def check_in_place(calls, folder, data, state, lines):
    def index(predicate, start=0, what='call'):
        for i in range(start, len(calls)):
            if predicate(calls[i]):
                return i
        fail('no ' + what, lines)

    def first_write(path, start=0, what='write'):
        return index(lambda c: c[0] in ('write', 'pwrite64') and c[1][1] == path, start,
                     what=what)

    created = index(lambda c: c[0] in ('open', 'openat') and 'O_CREAT' in c[2]
                    and c[3] is not None and c[3].startswith(state + '/')
                    and '/history/' not in c[3], what='backup created in the state folder')
    backup = calls[created][3]
    backup_synced = index(lambda c: c[0] in ('fsync', 'fdatasync') and c[1][1] == backup,
                          created, what='sync of the backup')
    last_backup_write = max(i for i, c in enumerate(calls)
                            if c[0] in ('write', 'pwrite64') and c[1][1] == backup)
    if last_backup_write > backup_synced:
        fail('a write to the backup comes after its sync', lines)
    written = first_write(data, what='write to the data file')
    if backup_synced > written:
        fail('the backup is synced (%d) after the first write to the data file (%d)'
             % (backup_synced, written), lines)
    last_write = max(i for i, c in enumerate(calls)
                     if c[0] in ('write', 'pwrite64') and c[1][1] == data)
    cut = index(lambda c: c[0] == 'ftruncate' and c[1][1] == data, last_write,
                what='cut of the data file after its last write')
    synced = index(lambda c: c[0] in ('fsync', 'fdatasync') and c[1][1] == data, cut,
                   what='sync of the data file after its cut')
    # The backup's own name, quoted: a folder of the history has the same name in its path.
    removed = index(lambda c: c[0] in ('unlink', 'unlinkat')
                    and '"%s"' % os.path.basename(backup) in c[2],
                    created, what='removal of the backup')
    if synced > removed:
        fail('the backup is removed (%d) before the data file is synced (%d)'
             % (removed, synced), lines)
    locked, released = lock_span(calls, folder, index, lines)
    if not locked < created < removed < released:
        fail('the save in place (%d to %d) is not inside the lock (%d to %d)'
             % (created, removed, locked, released), lines)
    if os.path.exists(backup):
        fail('the backup is left: %s' % backup, lines)


if __name__ == '__main__':
    sys.exit(main())
