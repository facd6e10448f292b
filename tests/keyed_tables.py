#!/usr/bin/env python3
"""Each unordered container in src/ names a hash of the run's key.

    keyed_tables.py SRC

The standard library's own hash has one fixed key: names crafted to collide under it would make
every lookup in such a table walk through all of them. Prints each std::unordered_map or
std::unordered_set whose last template argument is not a hash of the program's own (a name
ending in Hash, not std::hash), and exits 1 if there is one.
"""
import os
import re
import sys

OPENING = re.compile(r"std::unordered_(?:multi)?(?:map|set)\s*<")


def arguments(text, start):
    """The top-level template arguments that begin at text[start], after the '<'."""
    depth, parts, part = 1, [], ""
    for c in text[start:]:
        if c in "<([":
            depth += 1
        elif c in ">)]":
            depth -= 1
            if depth == 0:
                parts.append(part.strip())
                return parts
        elif c == "," and depth == 1:
            parts.append(part.strip())
            part = ""
            continue
        part += c
    return parts


def main(src):
    faults = []
    for path, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            file = os.path.join(path, name)
            with open(file, encoding="utf-8") as f:
                text = f.read()
            for found in OPENING.finditer(text):
                args = arguments(text, found.end())
                kind = "set" if found.group(0).rstrip("< ").endswith("set") else "map"
                hashed = args[2 if kind == "map" else 1] if len(args) > (2 if kind == "map" else 1) else ""
                if not hashed.endswith("Hash") or hashed.startswith("std::"):
                    line = text.count("\n", 0, found.start()) + 1
                    faults.append(f"{file}:{line}: {found.group(0)}{', '.join(args)}> has no keyed hash")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
