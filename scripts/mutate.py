#!/usr/bin/env python3
"""Mutation testing of the portable pragma check and address offset.

Each site is one operator, integer constant or boolean literal of src/pragma or src/address,
changed in a copy of the tree under build/mutate/ (the real tree is never written). The copy is
built without sanitizers, and a mutant whose objects come out byte for byte as the original's is
"same code" without a test run; any other is run against the native tests it concerns:
"killed" (a test failed), "survived" (all passed), "timeout", or "no build" (it did not compile,
left out of the score). What survives runs again in a build with the sanitizers, which see a read
past an array that the tests alone may not.

  scripts/mutate.py                     every site, two workers (--jobs N)
  scripts/mutate.py --list              the sites only
  scripts/mutate.py --only scanner.cpp:180 --jobs 1
  scripts/mutate.py --source DIR        the sites of another checkout (a commit to compare with)
  scripts/mutate.py --survivors build/mutate/report.txt    again, what survived last time
  scripts/mutate.py --no-sse2           the same in builds without the vector code, where the
                                        plain loops are all that runs (in build/mutate-nosimd/)

The report is one line per mutant (file:line:column, the change, the outcome) in
build/mutate/report.txt, then the score: killed among those that built and changed code.
"""

import argparse
import concurrent.futures
import fnmatch
import hashlib
import os
import re
import shutil
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The files mutated, and the test programs (in the build's tests/ folder) each one concerns.
SITES = [
    ("src/pragma/*.cpp", ["pragma_scanner_test", "pragma_checker_test", "lint_test"]),
    ("src/pragma/*.h", ["pragma_scanner_test", "pragma_checker_test", "lint_test"]),
    ("src/address/*", ["address_offset_test"]),
]
TEST_TARGETS = sorted({t for _, tests in SITES for t in tests})

# Binary operators as clang-format writes them, a space on each side, and what each becomes.
BINARY = {
    "<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=", "!=": "==",
    "&&": "||", "||": "&&",
    "+": "-", "-": "+", "*": "/", "/": "*", "%": "*",
    "&": "|", "|": "&", "^": "&", "<<": ">>", ">>": "<<",
    "+=": "-=", "-=": "+=", "|=": "&=", "&=": "|=",
}
BINARY_RE = re.compile(r"(?<=\s)(" + "|".join(
    re.escape(op) for op in sorted(BINARY, key=len, reverse=True)) + r")(?=\s)")
NUMBER_RE = re.compile(r"(?<![\w.])(0[xX][0-9a-fA-F]+|\d+)([uU]?[lL]{0,2}|[lL]{1,2}[uU]?)(?![\w.])")
BOOL_RE = re.compile(r"\b(true|false)\b")
NOT_RE = re.compile(r"(?<![\w)\]])!(?!=)")
INCREMENT_RE = re.compile(r"(\+\+|--)")


def blank_literals(line):
    """The line with comments, string and character literals replaced by spaces (same length)."""
    out = []
    i = 0
    while i < len(line):
        c = line[i]
        if line.startswith("//", i):
            out.append(" " * (len(line) - i))
            break
        if c in "\"'":
            j = i + 1
            while j < len(line) and line[j] != c:
                j += 2 if line[j] == "\\" else 1
            out.append(" " * (min(j + 1, len(line)) - i))
            i = j + 1
            continue
        out.append(c)
        i += 1
    return "".join(out)


def sites_of(path, text):
    """(line, column, old, new, kind) for every site of one file."""
    found = []
    in_block_comment = False
    for number, line in enumerate(text.split("\n"), 1):
        code = line
        if in_block_comment:
            end = code.find("*/")
            if end < 0:
                continue
            code = " " * (end + 2) + code[end + 2:]
            in_block_comment = False
        start = code.find("/*")
        if start >= 0 and code.find("*/", start) < 0:
            code = code[:start]
            in_block_comment = True
        if code.lstrip().startswith("#"):
            continue  # the preprocessor: includes, guards, feature tests
        if "static_assert" in code or "alignas" in code:
            continue  # a change there does not build, or only moves bytes
        code = blank_literals(code)
        for m in BINARY_RE.finditer(code):
            found.append((number, m.start(), m.group(1), BINARY[m.group(1)], "operator"))
        for m in NOT_RE.finditer(code):
            found.append((number, m.start(), "!", "", "operator"))
        for m in INCREMENT_RE.finditer(code):
            found.append((number, m.start(), m.group(1), "-" * 2 if m.group(1) == "++" else "++",
                          "operator"))
        for m in NUMBER_RE.finditer(code):
            literal, suffix = m.group(1), m.group(2)
            value = int(literal, 0)
            # 0 and 1 swap; any other value moves by one, in its own base.
            new = 1 if value == 0 else 0 if value == 1 else value + 1
            text_new = (hex(new) if literal.lower().startswith("0x") else str(new)) + suffix
            found.append((number, m.start(), literal + suffix, text_new, "constant"))
        for m in BOOL_RE.finditer(code):
            found.append((number, m.start(), m.group(1),
                          "false" if m.group(1) == "true" else "true", "boolean"))
    return sorted(found)


def all_sites(source):
    result = []
    for pattern, tests in SITES:
        folder, mask = os.path.split(pattern)
        for name in sorted(os.listdir(os.path.join(source, folder))):
            if not fnmatch.fnmatch(name, mask):
                continue
            rel = os.path.join(folder, name)
            with open(os.path.join(source, rel), encoding="utf-8") as f:
                text = f.read()
            for line, column, old, new, kind in sites_of(rel, text):
                result.append({"file": rel, "line": line, "column": column, "old": old,
                               "new": new, "kind": kind, "tests": tests})
    return result


def run(command, cwd, timeout=None):
    return subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          timeout=timeout, text=True, errors="replace")


class Worker:
    """A copy of the tree and its build, for one mutant at a time."""

    def __init__(self, source, work, index, sanitize=False, sse2=True):
        name = f"w{index}" + ("-sanitize" if sanitize else "")
        self.tree = os.path.join(work, name, "tree")
        self.build = os.path.join(work, name, "build")
        if os.path.isdir(self.tree):
            shutil.rmtree(self.tree)
        # Fresh times, so that nothing a mutant of an earlier run built is taken for up to date.
        shutil.copytree(source, self.tree, copy_function=shutil.copy,
                        ignore=shutil.ignore_patterns(".git", "build", "__pycache__"))
        configure = run(["cmake", "-S", self.tree, "-B", self.build, "-G", "Ninja",
                         "-DCMAKE_C_COMPILER=clang", "-DCMAKE_CXX_COMPILER=clang++",
                         "-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_CXX_FLAGS_RELEASE=-O2",
                         f"-DPLCHOOK_SANITIZE={'ON' if sanitize else 'OFF'}",
                         "-DPLCHOOK_FUZZ=OFF", "-DPLCHOOK_WERROR=OFF",
                         f"-DPLCHOOK_SSE2={'ON' if sse2 else 'OFF'}"],
                        ROOT)
        if configure.returncode != 0:
            sys.exit("configure failed:\n" + configure.stdout)
        built = self.make()
        if built.returncode != 0:
            sys.exit("the unmutated tree does not build:\n" + built.stdout)
        self.original = self.objects()
        for tests in {tuple(t) for _, t in SITES}:
            failed = self.test(list(tests), 600)
            if failed:
                sys.exit(f"the unmutated tree fails {failed}")

    def make(self):
        return run(["cmake", "--build", self.build, "--target", *TEST_TARGETS], ROOT)

    def objects(self):
        digests = {}
        for folder, _, names in os.walk(self.build):
            for name in names:
                if name.endswith(".o") and "googletest" not in folder:
                    with open(os.path.join(folder, name), "rb") as f:
                        digests[os.path.join(folder, name)] = hashlib.sha1(f.read()).digest()
        return digests

    def test(self, programs, timeout):
        """The first program that fails, or None."""
        folder = os.path.join(self.build, "tests")
        deadline = time.monotonic() + timeout
        for program in programs:
            left = deadline - time.monotonic()
            if left <= 0:
                raise subprocess.TimeoutExpired(program, timeout)
            result = run([os.path.join(folder, program), "--gtest_brief=1"], folder, left)
            if result.returncode != 0:
                return program
        return None

    def mutant(self, site, timeout):
        path = os.path.join(self.tree, site["file"])
        with open(path, encoding="utf-8") as f:
            original = f.read()
        lines = original.split("\n")
        line = lines[site["line"] - 1]
        column = site["column"]
        assert line[column:column + len(site["old"])] == site["old"], site
        lines[site["line"] - 1] = line[:column] + site["new"] + line[column + len(site["old"]):]
        try:
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(lines))
            if self.make().returncode != 0:
                return "no build", ""
            if self.objects() == self.original:
                return "same code", ""
            try:
                failed = self.test(site["tests"], timeout)
            except subprocess.TimeoutExpired:
                return "timeout", ""
            return ("killed", failed) if failed else ("survived", "")
        finally:
            with open(path, "w", encoding="utf-8") as f:
                f.write(original)


def describe(site):
    return f"{site['file']}:{site['line']}:{site['column'] + 1}: {site['old']} -> " + (
        site["new"] or "(removed)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--source", default=ROOT, help="the tree to mutate (default: this one)")
    parser.add_argument("--work", help="where the copies are built (default: build/mutate, or "
                        "build/mutate-nosimd with --no-sse2)")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--timeout", type=float, default=60, help="seconds of tests per mutant")
    parser.add_argument("--only", action="append", default=[],
                        help="FILE[:LINE] sites to run (a suffix of the path), repeatable")
    parser.add_argument("--survivors", metavar="REPORT",
                        help="only the mutants that survived in an earlier report")
    parser.add_argument("--no-sanitizers", action="store_true",
                        help="no second run of the survivors in a sanitizer build")
    parser.add_argument("--no-sse2", action="store_true",
                        help="build without the vector code (PLCHOOK_SSE2=OFF)")
    parser.add_argument("--list", action="store_true", help="list the sites and stop")
    args = parser.parse_args()
    if args.work is None:
        args.work = os.path.join(ROOT, "build", "mutate-nosimd" if args.no_sse2 else "mutate")

    # Both stages mutate this copy of the sources, whatever happens to them meanwhile.
    args.work = os.path.abspath(args.work)
    snapshot = os.path.join(args.work, "source")
    if not args.list:
        if os.path.isdir(snapshot):
            shutil.rmtree(snapshot)
        shutil.copytree(os.path.abspath(args.source), snapshot,
                        ignore=shutil.ignore_patterns(".git", "build", "__pycache__"))
        args.source = snapshot
    sites = all_sites(os.path.abspath(args.source))
    if args.only:
        def wanted(site):
            for only in args.only:
                name, _, line = only.partition(":")
                if site["file"].endswith(name) and (not line or int(line) == site["line"]):
                    return True
            return False
        sites = [s for s in sites if wanted(s)]
    if args.survivors:
        with open(args.survivors, encoding="utf-8") as f:
            survived = {line.rsplit(": ", 1)[0] for line in f if line.rstrip().endswith(": survived")}
        sites = [s for s in sites if describe(s) in survived]
    if args.list:
        for site in sites:
            print(describe(site), f"[{site['kind']}]")
        print(f"{len(sites)} site(s)")
        return 0

    os.makedirs(args.work, exist_ok=True)
    report_path = os.path.join(args.work, "report.txt")
    if os.path.exists(report_path + ".partial"):
        os.remove(report_path + ".partial")
    lock = threading.Lock()

    def stage(indexes, sanitize):
        """Runs the mutants `indexes` in fresh copies; their outcomes by index."""
        print(f"{len(indexes)} mutant(s), {args.jobs} worker(s)"
              + (" with the sanitizers" if sanitize else "") + ", building the copies ...",
              flush=True)
        source = os.path.abspath(args.source)
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            free = list(pool.map(lambda i: Worker(source, args.work, i, sanitize, not args.no_sse2),
                                 range(args.jobs)))

        def one(index):
            with lock:
                worker = free.pop()
            try:
                outcome, detail = worker.mutant(sites[index], args.timeout)
            finally:
                with lock:
                    free.append(worker)
            if sanitize and detail:
                detail = "sanitizers, " + detail
            line = f"{describe(sites[index])}: {outcome}" + (f" ({detail})" if detail else "")
            with lock:
                print(line, flush=True)
                with open(report_path + ".partial", "a", encoding="utf-8") as f:
                    f.write(line + "\n")
            return index, (outcome, line)

        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            return dict(pool.map(one, indexes))

    results = stage(list(range(len(sites))), False)
    # Without the sanitizers a read or write past an array goes unseen: what survived runs again
    # with them.
    survivors = [i for i, (outcome, _) in results.items() if outcome == "survived"]
    if survivors and not args.no_sanitizers:
        results.update(stage(survivors, True))

    counts = {}
    for outcome, _ in results.values():
        counts[outcome] = counts.get(outcome, 0) + 1
    scored = counts.get("killed", 0) + counts.get("survived", 0) + counts.get("timeout", 0)
    detected = counts.get("killed", 0) + counts.get("timeout", 0)
    summary = ", ".join(f"{counts[k]} {k}" for k in sorted(counts))
    score = f"score {detected}/{scored}" + (f" ({100.0 * detected / scored:.1f} %)" if scored else "")
    with open(report_path, "w", encoding="utf-8") as f:
        for index in sorted(results):
            f.write(results[index][1] + "\n")
        f.write(f"{summary}; {score}\n")
    print(f"{summary}; {score}; report in {report_path}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
