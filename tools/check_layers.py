#!/usr/bin/env python3
"""Lists every include that points to a higher layer (exit status 1 when any does).

Each folder of src/ is one layer and one library; code may include its own folder and
the layers the table below allows. Tests under tests/<layer>/ follow their layer's rule,
the packer follows the data layer's. See docs/architecture.md.
"""
import pathlib
import re
import sys

# The layers from the bottom up; two layers of one rank are siblings and never meet.
RANK = {
    "platform": 0,
    "core": 1,
    "graphics": 2,
    "library": 2,
    "data": 3,
    "world": 4,
    "script": 5,
    "runtime": 6,
    "bind": 7,
    "app": 8,
}
# Core and data stay free of the window, the device and the operating-system layer,
# so that the packer (data and below) links no SDL or GL.
NEVER = {
    "core": {"platform"},
    "data": {"platform", "graphics", "library"},
}


def allowed(layer):
    below = {l for l, r in RANK.items() if r < RANK[layer]} - NEVER.get(layer, set())
    return below | {layer}


# Folders outside src/ and the layer whose rule they follow.
EXTRA = {"tools/pack": "data"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/[^"]+"', re.M)


def check(root):
    bad = []
    sources = []
    for layer in RANK:
        for sub in ("src", "tests"):
            folder = root / sub / layer
            if folder.is_dir():
                sources += [(p, layer) for p in folder.rglob("*") if p.suffix in (".h", ".cpp")]
    for folder, layer in EXTRA.items():
        sources += [(p, layer) for p in (root / folder).rglob("*") if p.suffix in (".h", ".cpp")]
    for path, layer in sorted(sources):
        text = path.read_text(encoding="utf-8", errors="replace")
        for m in INCLUDE.finditer(text):
            target = m.group(1)
            if target in RANK and target not in allowed(layer):
                line = text.count("\n", 0, m.start()) + 1
                bad.append(f"{path.relative_to(root)}:{line}: {layer} includes {m.group(0).split()[-1]}")
    return bad


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    bad = check(root)
    for b in bad:
        print(b)
    if bad:
        print(f"{len(bad)} include(s) point to a higher layer", file=sys.stderr)
        return 1
    print("layers: every include points downward")
    return 0


if __name__ == "__main__":
    sys.exit(main())
