#!/usr/bin/env python3
"""Holds the code to the layer table of docs/layers.md.

    tools/check_layers.py [BUILD_DIR]

Fails (exit 1) when an #include of a unit names a unit outside its row, when
a row names a unit its code does not include, when the table has a cycle, or
when no layer is kept from including a program folder. With BUILD_DIR (a
configured CMake build folder) it also reads CMake's graph of the targets and
fails when a target links a layer that its row does not name, or misses one
that it does: the build and the table say the same.
"""

import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLE = os.path.join(ROOT, "docs", "layers.md")
PROGRAMS = ("apps", "tools", "server", "tests", "bench", "fuzz")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_table():
    """Units in table order: name -> (target, units it may include, units it
    links besides)."""
    units = {}
    inside = False
    with open(TABLE, encoding="utf-8") as f:
        for line in f:
            if line.startswith("<!-- layers -->"):
                inside = True
            elif line.startswith("<!-- /layers -->"):
                inside = False
            elif inside and line.startswith("| `"):
                cells = [c.strip() for c in line.strip().strip("|").split("|")]
                unit = cells[0].strip("`")
                target = cells[1].strip("`")
                allowed = re.findall(r"`([^`]+)`", cells[2])
                linked = re.findall(r"`([^`]+)`", cells[3]) if len(cells) > 3 else []
                units[unit] = (target, allowed, linked)
    return units


def unit_patterns(units):
    """(folder, stems or None, unit) with file units before folder units."""
    out = []
    for unit in units:
        m = re.fullmatch(r"(.+)/\{(.+)\}", unit)
        if m:
            out.append((m.group(1), set(m.group(2).split(",")), unit))
        else:
            out.append((unit, None, unit))
    out.sort(key=lambda p: p[1] is None)
    return out


def unit_of(path, patterns):
    """The unit a repository path belongs to, or None. A name in braces with
    its extension is that file only; without, the header and the source."""
    folder, name = os.path.split(path)
    stem = name.split(".")[0]
    for pfolder, stems, unit in patterns:
        if folder == pfolder and (stems is None or name in stems or stem in stems):
            return unit
    return None


def source_files():
    for top in sorted(os.listdir(ROOT)):
        base = os.path.join(ROOT, top)
        if not os.path.isdir(base) or top.startswith(".") or top.startswith("build"):
            continue
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = [d for d in dirnames if d not in ("node_modules",)]
            for name in filenames:
                if name.endswith((".h", ".cpp")):
                    yield os.path.relpath(os.path.join(dirpath, name), ROOT)


def check_includes(units, patterns):
    errors = []
    used = {u: set() for u in units}
    for path in source_files():
        src = unit_of(path, patterns)
        if src is None:
            continue
        allowed = set(units[src][1])
        with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                inc = m.group(1)
                if inc.split("/")[0] in PROGRAMS:
                    errors.append(f"{path}:{number}: {src} includes the program folder of {inc}")
                    continue
                dst = unit_of(inc, patterns)
                if dst is None or dst == src:
                    continue
                used[src].add(dst)
                if dst not in allowed:
                    errors.append(f"{path}:{number}: {src} may not include {inc} ({dst})")
    for unit, (_, allowed, linked) in units.items():
        for a in linked:
            if a not in units:
                errors.append(f"docs/layers.md: {unit} links {a}, which is not a unit")
        for a in allowed:
            if a not in units:
                errors.append(f"docs/layers.md: {unit} names {a}, which is not a unit")
            elif a not in used[unit]:
                errors.append(f"docs/layers.md: {unit} names {a}, which its code does not include")
    return errors


def check_cycles(units):
    errors = []
    state = {}

    def visit(u, trail):
        if state.get(u) == "open":
            errors.append("docs/layers.md: cycle " + " -> ".join(trail[trail.index(u):] + [u]))
            return
        if state.get(u) == "done":
            return
        state[u] = "open"
        for a in units[u][1] + units[u][2]:
            if a in units:
                visit(a, trail + [u])
        state[u] = "done"

    for u in units:
        visit(u, [])
    return errors


def cmake_links(build):
    """Target name -> the targets it links directly, from CMake's graph of the
    build (configured again, so that it is that of today's CMakeLists)."""
    with tempfile.TemporaryDirectory() as tmp:
        dot = os.path.join(tmp, "targets.dot")
        subprocess.run(["cmake", f"--graphviz={dot}", build], check=True, stdout=subprocess.DEVNULL)
        with open(dot, encoding="utf-8") as f:
            text = f.read()
    links = {}
    for a, b in re.findall(r"// (\S+) -> (\S+)", text):
        links.setdefault(a, set()).add(b)
    names = re.findall(r'label = "([^"]+)", shape', text)
    for n in names:
        links.setdefault(n, set())
    return links


def check_links(units, build):
    errors = []
    links = cmake_links(build)
    known = {target: unit for unit, (target, _, _) in units.items()}
    for unit, (target, allowed, linked_only) in units.items():
        if target not in links:
            continue  # not built in this configuration
        row = {units[a][0] for a in allowed + linked_only if a in units and units[a][0] in links}
        linked = links[target] & set(known)
        for extra in sorted(linked - row):
            errors.append(f"CMake: {target} links {extra}, which {unit}'s row does not name")
        for missing in sorted(row - linked):
            errors.append(f"CMake: {target} does not link {missing}, which {unit}'s row names")
    return errors


def main():
    units = read_table()
    patterns = unit_patterns(units)
    errors = check_includes(units, patterns) + check_cycles(units)
    if len(sys.argv) > 1:
        errors += check_links(units, sys.argv[1])
    for e in errors:
        print(e)
    if errors:
        print(f"{len(errors)} layer violation(s); the layer table is docs/layers.md")
        return 1
    print(f"layers: {len(units)} units kept to docs/layers.md")
    return 0


if __name__ == "__main__":
    sys.exit(main())
