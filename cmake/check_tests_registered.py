#!/usr/bin/env python3
"""Checks that every test under tests/ is one that a build runs.

A test file is a C++ source that defines GoogleTest tests (TEST, TEST_F,
TEST_P, TYPED_TEST, TYPED_TEST_P), a shell script, a scenario (.scn), a
picture's command line (.args) or a browser test (*.test.js). The first
four run when the project's CMake files register them: a file is registered
when a CMakeLists.txt (the project's own or one under tests/) names it, its
path as the command's argument resolves with the file's variables, loop
items and function arguments, or when a file(GLOB) picks it up whose list a
foreach loop goes through to add tests. A glob whose list is only added as
folders, or copied, registers nothing. Browser tests run from the loops of
scripts/test.sh. Exits 1 naming each test file nothing runs, 2 on bad usage
or a file that cannot be read.
"""
import glob
import os
import pathlib
import re
import sys

GTEST = re.compile(r"^\s*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\s*\(", re.M)
CPP = (".cpp", ".cc", ".cxx")

# A CMake file's lexemes: comments (bracket or line), quoted arguments,
# parentheses and unquoted arguments.
LEXEME = re.compile(r'#\[(=*)\[.*?\]\1\]|#[^\n]*|"((?:\\.|[^"\\])*)"|([()])|([^\s()"#]+)', re.S)
VARIABLE = re.compile(r"\$\{([A-Za-z0-9_]+)\}")
# Commands that add a test themselves; functions whose bodies call one of
# these (or such a function) add tests too.
ADDS_TEST = {"add_test"}
SKIPPED_FOLDERS = {"node_modules", "build"}


class Unreadable(Exception):
    pass


def read(path: pathlib.Path) -> str:
    try:
        return path.read_text(encoding="utf-8")
    except (OSError, UnicodeDecodeError) as error:
        raise Unreadable(f"{path}: cannot be read: {error}") from error


def commands(text: str):
    """A CMake file as a list of (name, [arguments]); parenthesised groups inside flattened."""
    result = []
    name, arguments, depth, pending = None, [], 0, None
    for match in LEXEME.finditer(text):
        if match.group(0).startswith("#"):
            continue
        quoted, paren, word = match.group(2), match.group(3), match.group(4)
        if name is None:
            if word is not None:
                pending = word
            elif paren == "(" and pending is not None:
                name, arguments, depth = pending.lower(), [], 1
            continue
        if paren == "(":
            depth += 1
        elif paren == ")":
            depth -= 1
            if depth == 0:
                result.append((name, arguments))
                name = None
        else:
            arguments.append(quoted if quoted is not None else word)
    return result


def blocks(cmds, start, opening, closing):
    """The index just past the command that closes the block opened at `start`."""
    depth = 0
    for i in range(start, len(cmds)):
        if cmds[i][0] in opening:
            depth += 1
        elif cmds[i][0] in closing:
            depth -= 1
            if depth == 0:
                return i + 1
    return len(cmds)


class Project:
    def __init__(self, root: pathlib.Path):
        self.root = root
        self.functions = {}  # name: (parameters, body)
        self.named = set()  # resolved paths some command names
        self.globbed = set()  # paths a test-adding loop goes through

    def expand(self, argument: str, scope: dict) -> str | None:
        """The argument with its variables replaced; None where one is unknown."""
        for _ in range(8):
            unknown = False

            def value(match):
                nonlocal unknown
                if match.group(1) in scope:
                    return scope[match.group(1)]
                unknown = True
                return match.group(0)

            argument = VARIABLE.sub(value, argument)
            if unknown or "$" in argument:
                return None
            if not VARIABLE.search(argument):
                return argument
        return None

    def resolve(self, argument: str, scope: dict) -> pathlib.Path | None:
        text = self.expand(argument, scope)
        if not text or "*" in text:
            return None
        path = pathlib.Path(text)
        if not path.is_absolute():
            path = pathlib.Path(scope["CMAKE_CURRENT_SOURCE_DIR"]) / path
        return pathlib.Path(os.path.normpath(path))

    def adds_test(self, cmds, seen=()) -> bool:
        for name, _ in cmds:
            if name in ADDS_TEST:
                return True
            if name in self.functions and name not in seen:
                if self.adds_test(self.functions[name][1], seen + (name,)):
                    return True
        return False

    def learn_functions(self, cmds):
        i = 0
        while i < len(cmds):
            name, arguments = cmds[i]
            if name in ("function", "macro") and arguments:
                end = blocks(cmds, i, ("function", "macro"), ("endfunction", "endmacro"))
                self.functions[arguments[0].lower()] = (arguments[1:], cmds[i + 1 : end - 1])
                i = end
            else:
                i += 1

    def run(self, cmds, scope: dict, lists: dict, calls=()):
        i = 0
        while i < len(cmds):
            name, arguments = cmds[i]
            if name in ("function", "macro"):
                i = blocks(cmds, i, ("function", "macro"), ("endfunction", "endmacro"))
                continue
            if name == "foreach" and arguments:
                end = blocks(cmds, i, ("foreach",), ("endforeach",))
                self.loop(arguments, cmds[i + 1 : end - 1], scope, lists, calls)
                i = end
                continue
            for argument in arguments:
                path = self.resolve(argument, scope)
                if path is not None:
                    self.named.add(path)
            if name == "set" and arguments:
                # One value is a path or a word; a list resolves to no path.
                value = self.expand(";".join(arguments[1:]), scope) if len(arguments) > 1 else None
                if value is not None:
                    scope[arguments[0]] = value
                else:
                    scope.pop(arguments[0], None)
            elif name == "file" and arguments[:1] and arguments[0] in ("GLOB", "GLOB_RECURSE") and len(arguments) > 1:
                lists[arguments[1]] = self.glob(arguments[0], arguments[2:], scope)
            elif name == "list" and len(arguments) >= 5 and arguments[0] == "FILTER" and arguments[3] == "REGEX":
                keep = arguments[2] == "INCLUDE"
                pattern = re.compile(arguments[4])
                lists[arguments[1]] = [p for p in lists.get(arguments[1], []) if bool(pattern.search(str(p))) == keep]
            elif name in self.functions and name not in calls:
                parameters, body = self.functions[name]
                inner = dict(scope)
                for parameter, argument in zip(parameters, arguments):
                    value = self.expand(argument, scope)
                    if value is not None:
                        inner[parameter] = value
                    else:
                        inner.pop(parameter, None)
                self.run(body, inner, {}, calls + (name,))
            i += 1

    def loop(self, arguments, body, scope, lists, calls):
        variable, rest = arguments[0], arguments[1:]
        if rest[:1] == ["IN"]:
            rest = rest[1:]
            items, listed = [], []
            mode = None
            for word in rest:
                if word in ("LISTS", "ITEMS", "ZIP_LISTS"):
                    mode = word
                elif mode == "LISTS":
                    listed += lists.get(word, [])
                elif mode == "ITEMS":
                    items.append(word)
            # A glob's files run only where the loop over them adds tests.
            if listed and self.adds_test(body):
                self.globbed.update(listed)
            # What the body names besides the loop's items.
            inner = dict(scope)
            inner.pop(variable, None)
            self.run(body, inner, lists, calls)
        elif rest[:1] == ["RANGE"]:
            items = []
        else:
            items = rest
        for item in items:
            value = self.expand(item, scope)
            inner = dict(scope)
            if value is not None:
                inner[variable] = value
            self.run(body, inner, lists, calls)

    def glob(self, kind, arguments, scope):
        found = []
        skip = False
        for argument in arguments:
            if skip:
                skip = False
                continue
            if argument in ("LIST_DIRECTORIES", "RELATIVE"):
                skip = True
                continue
            if argument in ("CONFIGURE_DEPENDS", "FOLLOW_SYMLINKS"):
                continue
            pattern = self.expand(argument, scope)
            if pattern is None:
                continue
            if not os.path.isabs(pattern):
                pattern = os.path.join(scope["CMAKE_CURRENT_SOURCE_DIR"], pattern)
            if kind == "GLOB_RECURSE":
                head, tail = os.path.split(pattern)
                matches = glob.glob(os.path.join(head, "**", tail), recursive=True)
                matches = [m for m in matches if os.path.isfile(m)]
            else:
                matches = glob.glob(pattern)
            found += [pathlib.Path(os.path.normpath(m)) for m in sorted(matches)]
        return found


def cmake_files(root: pathlib.Path):
    """The project's own CMakeLists.txt and every one under tests/."""
    yield root / "CMakeLists.txt"
    for path in sorted((root / "tests").rglob("CMakeLists.txt")):
        if not SKIPPED_FOLDERS.intersection(path.relative_to(root).parts):
            yield path


def registered(root: pathlib.Path) -> Project:
    project = Project(root)
    parsed = []
    helpers = sorted((root / "cmake").glob("*.cmake")) if (root / "cmake").is_dir() else []
    for path in helpers:
        project.learn_functions(commands(read(path)))
    for path in cmake_files(root):
        if path.is_file():
            cmds = commands(read(path))
            project.learn_functions(cmds)
            parsed.append((path, cmds))
    for path, cmds in parsed:
        scope = {
            "CMAKE_CURRENT_SOURCE_DIR": str(path.parent),
            "CMAKE_CURRENT_LIST_DIR": str(path.parent),
            "PROJECT_SOURCE_DIR": str(root),
            "CMAKE_SOURCE_DIR": str(root),
            # The tests' paths as the program sees them: none natively, Z:
            # under Wine, which names the same file.
            "GAUGE_TEST_PATH_PREFIX": "",
        }
        project.run(cmds, scope, {})
    return project


def browser_tests_run(root: pathlib.Path) -> set:
    """The files scripts/test.sh's for loops go through."""
    script = root / "scripts" / "test.sh"
    run = set()
    if not script.is_file():
        return run
    for match in re.finditer(r"^\s*for\s+\w+\s+in\s+([^;\n]+)", read(script), re.M):
        for word in match.group(1).split():
            word = word.strip("\"'")
            run.update(pathlib.Path(os.path.normpath(m)) for m in glob.glob(str(root / word)))
    return run


def test_files(root: pathlib.Path):
    """Each test file under tests/ with what it is."""
    for path in sorted((root / "tests").rglob("*")):
        parts = path.relative_to(root).parts
        if not path.is_file() or SKIPPED_FOLDERS.intersection(parts) or any(p.startswith(".") for p in parts):
            continue
        if path.name.endswith(".test.js"):
            yield path, "is a browser test"
        elif path.suffix in CPP:
            text = read(path)
            match = GTEST.search(text)
            if match:
                line = text.count("\n", 0, match.start(1)) + 1
                yield path, f"defines tests ({match.group(1)} at line {line})"
        elif path.suffix == ".sh":
            yield path, "is a test script"
        elif path.suffix == ".scn":
            yield path, "is a scenario"
        elif path.suffix == ".args":
            yield path, "holds a picture's command line"


def check(root: pathlib.Path) -> list[str]:
    root = pathlib.Path(os.path.normpath(root.resolve()))
    project = registered(root)
    browser = browser_tests_run(root)
    problems = []
    for path, what in test_files(root):
        relative = path.relative_to(root)
        if path.name.endswith(".test.js"):
            if path not in browser:
                problems.append(f"{relative}: {what}, but no loop of scripts/test.sh runs it")
        elif path not in project.named and path not in project.globbed:
            problems.append(f"{relative}: {what}, but no CMakeLists.txt names it and no glob that adds tests "
                            f"picks it up")
    return problems


def self_test() -> int:
    """The check on a small tree with a test file of each kind nothing runs."""
    import tempfile
    files = {
        "CMakeLists.txt": "add_subdirectory(tests)\n",
        "cmake/Support.cmake": "function(scenario_tests prefix folder)\n"
        "    file(GLOB found ${folder}/*.scn)\n"
        "    foreach(s IN LISTS found)\n        add_test(NAME ${prefix} COMMAND run ${s})\n    endforeach()\n"
        "endfunction()\n",
        "scripts/test.sh": "for file in tests/web/*.test.js; do node --test \"$file\"; done\n",
        "tests/CMakeLists.txt": "file(GLOB dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*/*)\n"
        "foreach(dir IN LISTS dirs)\n    add_subdirectory(${dir})\nendforeach()\n",
        "tests/a/CMakeLists.txt": "# forgotten_test.cpp: only a comment names it\n"
        "foreach(t one_test two_test)\n    add_executable(${t} ${t}.cpp helper.cpp)\n"
        "    add_test(NAME ${t} COMMAND ${t})\nendforeach()\n"
        "scenario_tests(a ${CMAKE_CURRENT_SOURCE_DIR}/scenarios)\n"
        "set(failing ${CMAKE_CURRENT_SOURCE_DIR}/failing)\n"
        'add_test(NAME fails COMMAND run "${GAUGE_TEST_PATH_PREFIX}${failing}/fails.scn")\n'
        "add_test(NAME lines COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/lines.sh)\n"
        "file(GLOB golden ${CMAKE_CURRENT_SOURCE_DIR}/golden/*.scn)\n"
        'list(FILTER golden EXCLUDE REGEX "draft")\n'
        "foreach(g IN LISTS golden)\n    add_test(NAME g COMMAND run ${g})\nendforeach()\n"
        "file(GLOB copied ${CMAKE_CURRENT_SOURCE_DIR}/copied/*.scn)\n"
        "foreach(c IN LISTS copied)\n    configure_file(${c} out COPYONLY)\nendforeach()\n",
        "tests/a/one_test.cpp": "TEST(A, One) {}\n",
        "tests/a/two_test.cpp": "TEST_F(A, Two) {}\n",
        "tests/a/helper.cpp": "int helper() { return 0; }\n",
        "tests/a/forgotten_test.cpp": "// the test\n\nTEST_P(A, Forgotten) {}\n",
        "tests/a/scenarios/runs.scn": "",
        "tests/a/failing/fails.scn": "",
        "tests/a/failing/other.scn": "",
        "tests/a/golden/kept.scn": "",
        "tests/a/golden/draft.scn": "",
        "tests/a/copied/only_copied.scn": "",
        "tests/a/lines.sh": "",
        "tests/a/old.sh": "",
        "tests/b/deep_test.cpp": "TYPED_TEST(B, Deep) {}\n",
        "tests/web/runs.test.js": "",
        "tests/other/late.test.js": "",
        "tests/web/node_modules/pkg/dep.test.js": "",
    }
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        found = check(root)
    nothing = "but no CMakeLists.txt names it and no glob that adds tests picks it up"
    expected = [
        f"tests/a/copied/only_copied.scn: is a scenario, {nothing}",
        f"tests/a/failing/other.scn: is a scenario, {nothing}",
        f"tests/a/forgotten_test.cpp: defines tests (TEST_P at line 3), {nothing}",
        f"tests/a/golden/draft.scn: is a scenario, {nothing}",
        f"tests/a/old.sh: is a test script, {nothing}",
        f"tests/b/deep_test.cpp: defines tests (TYPED_TEST at line 1), {nothing}",
        "tests/other/late.test.js: is a browser test, but no loop of scripts/test.sh runs it",
    ]
    if found != expected:
        print("check_tests_registered --self-test: found", found, "expected", expected)
        return 1
    return 0


def main() -> int:
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    if len(sys.argv) != 2 or not (pathlib.Path(sys.argv[1]) / "tests").is_dir():
        print("usage: check_tests_registered.py PROJECT_FOLDER (the folder that holds tests/)", file=sys.stderr)
        return 2
    try:
        problems = check(pathlib.Path(sys.argv[1]))
    except Unreadable as error:
        print(f"check_tests_registered: {error}", file=sys.stderr)
        return 2
    for problem in problems:
        print(problem)
    if problems:
        print(f"check_tests_registered: {len(problems)} test file(s) under tests/ that no build runs")
        return 1
    print("check_tests_registered: every test file under tests/ is one that a build runs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
