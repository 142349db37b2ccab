#!/usr/bin/env python3
"""Checks the include order of src/.

The folders of src/ are floors, from the top down:
    app > ui/main > ui/dialogs > render > engine > export > services > platform
A file may include files of its own floor and of the floors below it, never
one above: the main window uses the dialogs, never the other way round. A file and its header (same path, other extension) are one unit,
and no two units may include each other, directly or round a circle.

    scripts/check_layers.py [SRC]      check SRC (default: src/ beside scripts/)
    scripts/check_layers.py --self-test

Exit status 0 when the tree keeps both rules, 1 when it breaks one (each
fault is listed), 2 when the tree cannot be read.
"""
import os
import re
import subprocess
import sys
import tempfile

FLOORS = ["app", "ui/main", "ui/dialogs", "render", "engine", "export", "services", "platform"]
SOURCE_ENDINGS = (".cpp", ".h")
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"')


def floor_of(rel):
    """The floor of a path relative to src/ (the floor folder it lies in), or None."""
    for floor in FLOORS:
        if rel.startswith(floor + "/"):
            return floor
    return None


def unit_of(rel):
    return os.path.splitext(rel)[0]


def code_of(line, in_comment):
    """The line with its comments blanked out, and whether a block comment is
    still open at its end. Quoted texts are kept: a comment mark inside one
    opens nothing."""
    out = []
    i, n = 0, len(line)
    while i < n:
        if in_comment:
            end = line.find("*/", i)
            if end < 0:
                return "".join(out), True
            out.append(" ")
            i = end + 2
            in_comment = False
            continue
        if line.startswith("//", i):
            break
        if line.startswith("/*", i):
            in_comment = True
            i += 2
            continue
        c = line[i]
        if c in "\"'":
            j = i + 1
            while j < n and line[j] != c:
                j += 2 if line[j] == "\\" else 1
            out.append(line[i:j + 1])
            i = j + 1
            continue
        out.append(c)
        i += 1
    return "".join(out), in_comment


def read_includes(path):
    """The quoted includes of a file, with their line numbers; comments skipped."""
    found = []
    in_comment = False
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            text, in_comment = code_of(line, in_comment)
            m = INCLUDE.match(text)
            if m:
                found.append((number, m.group(1)))
    return found


def collect(src):
    """Every source file of src (paths relative to src, with "/") and its resolved includes."""
    files = []
    for root, dirs, names in os.walk(src):
        dirs.sort()
        for name in sorted(names):
            if name.endswith(SOURCE_ENDINGS):
                files.append(os.path.relpath(os.path.join(root, name), src).replace(os.sep, "/"))
    edges = []  # (from file, line, to file)
    for rel in files:
        here = os.path.dirname(rel)
        for number, target in read_includes(os.path.join(src, rel)):
            # The project names its headers from src/; a name beside the file also counts.
            for candidate in (target, os.path.normpath(os.path.join(here, target)).replace(os.sep, "/")):
                if os.path.isfile(os.path.join(src, candidate)):
                    edges.append((rel, number, candidate))
                    break
    return files, edges


def strongly_connected(nodes, graph):
    """Tarjan's components, without recursion; only those of more than one node."""
    index, low, on_stack, stack, result = {}, {}, set(), [], []
    counter = 0
    for start in nodes:
        if start in index:
            continue
        work = [(start, iter(sorted(graph.get(start, ()))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    result.append(sorted(component))
    return result


def shortest_circle(component, graph):
    """One shortest round trip through the first unit of a component, to show the way round."""
    members = set(component)
    first = component[0]
    came_from = {first: None}
    queue = [first]
    while queue:
        following = []
        for node in queue:
            for child in sorted(graph.get(node, ())):
                if child not in members:
                    continue
                if child == first:
                    way = [node]
                    while came_from[way[-1]] is not None:
                        way.append(came_from[way[-1]])
                    return list(reversed(way)) + [first]
                if child not in came_from:
                    came_from[child] = node
                    following.append(child)
        queue = following
    return component


def check(src):
    """The faults of the tree as lines of text; empty when it keeps both rules."""
    files, edges = collect(src)
    faults = []
    rank = {name: i for i, name in enumerate(FLOORS)}
    for rel in files:
        if floor_of(rel) is None:
            faults.append(f"{rel}: not inside a floor folder ({', '.join(FLOORS)})")
    graph = {}
    for source, number, target in edges:
        a, b = floor_of(source), floor_of(target)
        if a is not None and b is not None and rank[b] < rank[a]:
            faults.append(f"{source}:{number}: includes {target}, from {a} up to {b}")
        if unit_of(source) != unit_of(target):
            graph.setdefault(unit_of(source), set()).add(unit_of(target))
    units = sorted({unit_of(rel) for rel in files})
    for component in strongly_connected(units, graph):
        way = shortest_circle(component, graph)
        faults.append(f"circle of {len(component)} units ({', '.join(component)}): " + " -> ".join(way))
    return files, edges, faults


def self_test():
    """Builds small trees that break each rule once and some that keep them,
    and checks each both through check() and through the whole command, whose
    exit status must say what check() found."""
    cases = [
        ("keeps the rules", {
            "ui/main/a.cpp": '#include "ui/main/a.h"\n#include "ui/dialogs/d.h"\n#include "engine/b.h"\n',
            "ui/main/a.h": '#include "platform/c.h"\n',
            "ui/dialogs/d.h": "",
            "engine/b.h": "", "engine/b.cpp": '#include "engine/b.h"\n',
            "platform/c.h": "",
        }, 0),
        ("an include upwards", {
            "platform/c.cpp": '#include "services/d.h"\n', "services/d.h": "",
        }, 1),
        ("a dialog that includes the main window", {
            "ui/dialogs/d.cpp": '#include "ui/main/a.h"\n', "ui/main/a.h": "",
        }, 1),
        ("a circle through a header and its source", {
            "engine/a.h": "", "engine/a.cpp": '#include "engine/a.h"\n#include "engine/b.h"\n',
            "engine/b.h": '#include "engine/a.h"\n',
        }, 1),
        ("a circle of three", {
            "render/a.h": '#include "render/b.h"\n', "render/b.h": '#include "render/c.h"\n',
            "render/c.h": "", "render/c.cpp": '#include "render/a.h"\n',
        }, 1),
        ("a file outside the floors", {"tools/x.cpp": ""}, 1),
        ("a file in ui/ but in neither of its floors", {"ui/x.cpp": ""}, 1),
        ("an include in a block comment", {
            "platform/c.cpp": '/* an old way:\n#include "ui/main/a.h"\n*/\n', "ui/main/a.h": "",
        }, 0),
        ("a one-line block comment before an upward include", {
            "platform/c.cpp": '/* a note */\n#include "ui/main/a.h"\n', "ui/main/a.h": "",
        }, 1),
        ("a second block comment opened on the line that closes one", {
            "platform/c.cpp": '/* one */ /* two\n#include "ui/main/a.h"\n*/\n', "ui/main/a.h": "",
        }, 0),
        ("a block comment mark inside a line comment", {
            "platform/c.cpp": '// see /* here\n#include "ui/main/a.h"\n', "ui/main/a.h": "",
        }, 1),
        ("an include after a comment on its own line", {
            "platform/c.cpp": '/* a note */ #include "ui/main/a.h"\n', "ui/main/a.h": "",
        }, 1),
    ]
    failed = []
    for title, tree, expected in cases:
        with tempfile.TemporaryDirectory() as root:
            for rel, text in tree.items():
                os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
                with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                    f.write(text)
            faults = check(root)[2]
            if (1 if faults else 0) != expected:
                failed.append(title)
                print(f"self-test failed: {title}: {faults or 'no fault found'}")
            run = subprocess.run([sys.executable, os.path.abspath(__file__), root],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if run.returncode != expected:
                failed.append(title)
                print(f"self-test failed: {title}: the command exits {run.returncode}, expected {expected}")
    print(f"layer check self-test: {len(cases) - len(set(failed))} of {len(cases)} cases as expected")
    return 1 if failed else 0


def main(argv):
    if len(argv) > 1 and argv[1] == "--self-test":
        return self_test()
    src = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    if not os.path.isdir(src):
        print(f"layer check: no folder {src}")
        return 2
    files, edges, faults = check(src)
    for fault in faults:
        print("layer check:", fault)
    order = " > ".join(FLOORS)
    if faults:
        print(f"layer check: {len(faults)} faults in {len(files)} files (floors {order})")
        return 1
    print(f"layer check: {len(files)} files, {len(edges)} includes, all downwards and without circles ({order})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
