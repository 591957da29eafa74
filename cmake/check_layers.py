#!/usr/bin/env python3
"""Checks that the host's includes run one way, down its layers.

Every host include names its layer ("panel/panel_host.h"); a file may
include from its own folder, from the layers below its own and from
common/. Layers of one rank (sim/ and render/) do not include each other.
Headers without a folder are the gauge framework's and must not be host
files. Exits 1 naming each include that breaks the rule, 2 on bad usage.
"""
import pathlib
import re
import sys

# Lowest first: a layer may include only from layers of a lower rank.
RANKS = {
    "common": 0,
    "load": 1,
    "panel": 2,
    "sim": 3,
    "render": 3,
    "scenario": 4,
    "serve": 5,
    "cli": 6,
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def check(host: pathlib.Path) -> list[str]:
    problems = []
    host_headers = {p.name for p in host.rglob("*.h")}
    for path in sorted(host.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        layer = path.relative_to(host).parts[0]
        if layer not in RANKS:
            problems.append(f"{path}: lies in {layer}/, which is no layer of the host")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            name = match.group(1)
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
    return problems


def self_test() -> int:
    """The check on a small tree with one include of each kind it refuses."""
    import tempfile
    with tempfile.TemporaryDirectory() as folder:
        host = pathlib.Path(folder)
        files = {
            "common/bytes.h": "",
            "panel/panel_host.h": '#include "common/bytes.h"\n#include "load/loader.h"\n',
            "load/loader.h": '#include "panel/panel_host.h"\n',
            "sim/model.h": '#include "render/image.h"\n#include "bytes.h"\n',
            "render/image.h": '#include "gauge_records.h"\n',
        }
        for name, text in files.items():
            (host / name).parent.mkdir(parents=True, exist_ok=True)
            (host / name).write_text(text)
        found = [p.split(": ", 1)[1] for p in check(host)]
    expected = [
        '#include "panel/panel_host.h" runs from load/ up or across to panel/',
        '#include "render/image.h" runs from sim/ up or across to render/',
        '#include "bytes.h" names a host header without its layer',
    ]
    if found != expected:
        print("check_layers --self-test: found", found, "expected", expected)
        return 1
    return 0


def main() -> int:
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    if len(sys.argv) != 2 or not pathlib.Path(sys.argv[1]).is_dir():
        print("usage: check_layers.py HOST_FOLDER", file=sys.stderr)
        return 2
    problems = check(pathlib.Path(sys.argv[1]))
    for problem in problems:
        print(problem)
    if problems:
        print(f"check_layers: {len(problems)} include(s) break the host's layering")
        return 1
    print("check_layers: every host include runs down its layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
