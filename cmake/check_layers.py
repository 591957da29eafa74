#!/usr/bin/env python3
"""Checks that the host's includes run one way, down its layers.

Every host include names its layer ("panel/panel_host.h"); a file may
include from its own folder, from the layers below its own and from
common/. Layers of one rank (layout/, model/ and feed/) do not include
each other.
Headers without a folder are the gauge framework's and must not be host
files. A layer's private headers (its inner records) are included from its
own folder only, in the host and in every further folder named (the
benchmarks, the fuzzers, the tests), which read the layer through its
interface. Exits 1 naming each include that breaks a rule, 2 on bad usage.
"""
import pathlib
import re
import sys

# Lowest first: a layer may include only from layers of a lower rank.
RANKS = {
    "common": 0,
    "load": 1,
    "panel": 2,
    "layout": 3,
    "model": 3,
    "feed": 3,
    "render": 4,
    "scenario": 5,
    "install": 5,
    "serve": 6,
    "cli": 7,
}

# Headers only their own layer includes.
PRIVATE = {
    "panel/panel_state.h": "panel",
    "render/needle_rotate_kernels.h": "render",
    "render/gauge_frame.h": "render",
    "render/element_drawing.h": "render",
    "layout/panel_sections.h": "layout",
    "layout/panel_text.h": "layout",
    "serve/live_server.h": "serve",
}

SOURCES = (".h", ".cpp")

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def includes(path: pathlib.Path):
    """Each include of a source file: its line number and the name included."""
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        match = INCLUDE.match(line)
        if match:
            yield number, match.group(1)


def sources(folder: pathlib.Path):
    return (p for p in sorted(folder.rglob("*")) if p.suffix in SOURCES and p.is_file())


def private_to(name: str, layer: str | None) -> str | None:
    """The layer whose private header `name` is, where a file of `layer` may not include it."""
    owner = PRIVATE.get(name)
    return owner if owner is not None and owner != layer else None


def check(host: pathlib.Path) -> list[str]:
    problems = []
    host_headers = {p.name for p in host.rglob("*.h")}
    for path in sources(host):
        layer = path.relative_to(host).parts[0]
        if layer not in RANKS:
            problems.append(f"{path}: lies in {layer}/, which is no layer of the host")
            continue
        for number, name in includes(path):
            where = f"{path}:{number}: #include \"{name}\""
            if "/" not in name:
                if name in host_headers:
                    problems.append(f"{where} names a host header without its layer")
                continue
            target = name.split("/")[0]
            if target not in RANKS:
                problems.append(f"{where} names {target}/, which is no layer of the host")
            elif target != layer and target != "common" and RANKS[target] >= RANKS[layer]:
                problems.append(f"{where} runs from {layer}/ up or across to {target}/")
            elif owner := private_to(name, layer):
                problems.append(f"{where} reaches into {owner}/ from {layer}/: the header is private to {owner}/")
    return problems


def check_outside(folder: pathlib.Path) -> list[str]:
    """Files outside the host may include its headers, but no private one."""
    problems = []
    for path in sources(folder):
        for number, name in includes(path):
            if owner := private_to(name, None):
                problems.append(f"{path}:{number}: #include \"{name}\" reaches into {owner}/ from outside the "
                                f"host: the header is private to {owner}/")
    return problems


def self_test() -> int:
    """The check on a small tree with one include of each kind it refuses."""
    import tempfile
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        files = {
            "host/common/bytes.h": "",
            "host/panel/panel_host.h": '#include "common/bytes.h"\n#include "load/loader.h"\n',
            "host/panel/panel_state.h": '#include "panel/panel_host.h"\n',
            "host/panel/life_cycle.cpp": '#include "panel/panel_state.h"\n',
            "host/load/loader.h": '#include "panel/panel_host.h"\n',
            "host/model/model.h": '#include "render/image.h"\n#include "bytes.h"\n',
            "host/feed/feed.h": '#include "model/model.h"\n',
            "host/render/image.h": '#include "gauge_records.h"\n',
            "host/render/renderer.cpp": '#include "panel/panel_host.h"\n#include "panel/panel_state.h"\n',
            "bench/bench.cpp": '#include "panel/panel_host.h"\n#include "panel/panel_state.h"\n',
        }
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        problems = check(root / "host") + check_outside(root / "bench")
        found = [p.split(": ", 1)[1] for p in problems]
    expected = [
        '#include "model/model.h" runs from feed/ up or across to model/',
        '#include "panel/panel_host.h" runs from load/ up or across to panel/',
        '#include "render/image.h" runs from model/ up or across to render/',
        '#include "bytes.h" names a host header without its layer',
        '#include "panel/panel_state.h" reaches into panel/ from render/: the header is private to panel/',
        '#include "panel/panel_state.h" reaches into panel/ from outside the host: the header is private to panel/',
    ]
    if found != expected:
        print("check_layers --self-test: found", found, "expected", expected)
        return 1
    return 0


def main() -> int:
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    folders = [pathlib.Path(arg) for arg in sys.argv[1:]]
    if not folders or not all(folder.is_dir() for folder in folders):
        print("usage: check_layers.py HOST_FOLDER [OUTSIDE_FOLDER...]", file=sys.stderr)
        return 2
    problems = check(folders[0])
    for folder in folders[1:]:
        problems += check_outside(folder)
    for problem in problems:
        print(problem)
    if problems:
        print(f"check_layers: {len(problems)} include(s) break the host's layering")
        return 1
    print("check_layers: every host include runs down its layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
