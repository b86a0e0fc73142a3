#!/usr/bin/env python3
"""Fails when an include crosses the library graph.

The graph is the one the build links: every qrn_library(<target> DIRS ...
DEPS ... PRIVATE_DEPS ...) call in the CMakeLists.txt files. A header or
source of a library may include headers of its own library and of the
libraries its lists reach (directly or through theirs), nothing else: not a
library above it, not a sibling it does not list, not a file outside the
libraries (tests, tools' programs). The graph itself must have no cycle.

    check-includes.py [--root DIR] [--plant FILE HEADER]

--plant checks as if FILE (relative to the root) also included HEADER; the
test suite uses it to show that an upward include is caught.
Exit status: 0 when every include follows the graph, 1 otherwise.
"""

import argparse
import os
import re
import sys

SKIPPED_DIRS = {".git", "Content"}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp")
LIBRARY_CALL = re.compile(r"qrn_library\((.*?)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def cmake_files(root):
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS and not d.startswith("build"))
        if "CMakeLists.txt" in files:
            yield os.path.join(folder, "CMakeLists.txt")


def read_libraries(root):
    """{target: (folders, deps)} from every qrn_library call."""
    libraries = {}
    for path in cmake_files(root):
        here = os.path.dirname(path)
        text = re.sub(r"#[^\n]*", "", open(path, encoding="utf-8").read())
        for call in LIBRARY_CALL.finditer(text):
            words = call.group(1).split()
            target, section = words[0], None
            folders, deps = [], []
            for word in words[1:]:
                if word in ("DIRS", "DEPS", "PRIVATE_DEPS"):
                    section = word
                elif section == "DIRS":
                    word = word.replace("${here}", here).replace("${CMAKE_CURRENT_SOURCE_DIR}", here)
                    folders.append(os.path.relpath(word, root))
                elif word.startswith("qrn_"):
                    deps.append(word)
            if target in libraries:
                sys.exit(f"{path}: {target} is declared twice")
            libraries[target] = (folders, deps)
    return libraries


def find_cycle(libraries):
    state = {}

    def visit(target, trail):
        state[target] = "open"
        for dep in libraries[target][1]:
            if state.get(dep) == "open":
                return trail[trail.index(dep):] + [dep] if dep in trail else trail + [dep]
            if dep not in state:
                cycle = visit(dep, trail + [dep])
                if cycle:
                    return cycle
        state[target] = "done"
        return None

    for target in sorted(libraries):
        if target not in state:
            cycle = visit(target, [target])
            if cycle:
                return cycle
    return None


def reach(libraries, target):
    seen, todo = set(), [target]
    while todo:
        for dep in libraries[todo.pop()][1]:
            if dep not in seen:
                seen.add(dep)
                todo.append(dep)
    return seen


def owner_of(path, folders):
    """The library whose folder holds the path (the deepest folder wins)."""
    best = None
    for folder, target in folders:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best[0]):
                best = (folder, target)
    return best[1] if best else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--plant", nargs=2, metavar=("FILE", "HEADER"))
    args = parser.parse_args()
    root = os.path.abspath(args.root)

    libraries = read_libraries(root)
    # Other qrn_ targets (qrn_openal) wrap third-party libraries.
    for target, (dirs, deps) in libraries.items():
        deps[:] = [dep for dep in deps if dep in libraries]
    problems = []
    cycle = find_cycle(libraries)
    if cycle:
        print("the library graph has a cycle: " + " -> ".join(cycle))
        return 1

    folders = [(folder, target) for target, (dirs, _) in libraries.items() for folder in dirs]
    reaches = {target: reach(libraries, target) for target in libraries}
    checked = 0
    for folder, target in sorted(folders):
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.relpath(os.path.join(base, name), root)
                if owner_of(path, folders) != target:
                    continue  # a deeper folder of another library
                checked += 1
                lines = open(os.path.join(root, path), encoding="utf-8", errors="replace").read().splitlines()
                includes = [(number, INCLUDE.match(line)) for number, line in enumerate(lines, 1)]
                includes = [(number, match.group(1)) for number, match in includes if match]
                if args.plant and os.path.normpath(args.plant[0]) == path:
                    includes.append((len(lines) + 1, args.plant[1]))
                for number, header in includes:
                    if os.path.exists(os.path.join(root, header)):
                        included = os.path.normpath(header)
                    elif os.path.exists(os.path.join(root, os.path.dirname(path), header)):
                        included = os.path.normpath(os.path.join(os.path.dirname(path), header))
                    else:
                        continue  # a system or generated header
                    other = owner_of(included, folders)
                    if other == target or other in reaches[target]:
                        continue
                    if other is None:
                        problems.append(f"{path}:{number}: {target} includes {included}, which is in no library")
                    else:
                        problems.append(f"{path}:{number}: {target} includes {included} of {other}, "
                                        f"which {target} does not depend on")
    if problems:
        print("\n".join(problems))
        print(f"{len(problems)} include(s) cross the library graph")
        return 1
    print(f"{checked} files in {len(libraries)} libraries follow the library graph")
    return 0


if __name__ == "__main__":
    sys.exit(main())
