#!/usr/bin/env python3
"""Each folder of src/ includes only from itself and the folders below it.

    layering.py SRC

The folders, from the bottom up, are those of ORDER; a file at the top of SRC may include from
any. Prints each include that reaches up or names no folder, and exits 1 if there is one.
"""
import os
import re
import sys

ORDER = ["base", "files", "text", "list", "history", "save", "edit", "options"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def rank(folder):
    return ORDER.index(folder) if folder in ORDER else len(ORDER)


def main(src):
    faults = []
    for path, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp", ".in")):
                continue
            file = os.path.join(path, name)
            folder = os.path.relpath(file, src).split(os.sep)[0]
            if folder == name:
                folder = None  # the program's own files, above every part
            with open(file, encoding="utf-8") as text:
                for included in INCLUDE.findall(text.read()):
                    top = included.split("/")[0]
                    if folder is None and os.path.isfile(os.path.join(src, included)):
                        continue  # the program's own files, side by side
                    if "/" not in included or top not in ORDER:
                        faults.append(f"{file}: \"{included}\" names no folder of src/")
                    elif folder is not None and rank(top) > rank(folder):
                        faults.append(f"{file}: \"{included}\" is above {folder}/")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
