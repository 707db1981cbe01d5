#!/usr/bin/env python3
"""The routine changes of docs/developers.md's recipes, each made for real in a scratch copy.

For each recipe: copies the tree's files as they are now (tracked and new ones, not build/) into
build/recipes/NAME/tree, makes the change there step by step as the recipe's section says, builds
the targets the change concerns in the presets it concerns and runs their tests. Every file a
recipe edits must be one its section of docs/developers.md names, so that a step the docs leave
out shows up here as a failing test, and a file they do not name as a refused edit. The real
tree is never written.

  scripts/try-recipe.py                   every recipe, each build it concerns
  scripts/try-recipe.py lint-rule format  those recipes
  scripts/try-recipe.py --ci              what CI runs: the builds marked so (the native ones,
                                          and of a fixed-answer hook the DLL and plchook-host)
  scripts/try-recipe.py --list            the recipes

A change of a recipe's section, or of the code a recipe's step names, belongs with a change here
when this script's anchors (the lines it adds after) move.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DOCS = "docs/developers.md"


class RecipeError(Exception):
    pass


def section_of(docs, title):
    """The text of the recipe's section: from its heading to the next one."""
    match = re.search(r"^### " + re.escape(title) + r"\n(.*?)(?=^##|\Z)", docs, re.M | re.S)
    if not match:
        raise RecipeError(f"{DOCS} has no section '### {title}'")
    return match.group(1)


class Editor:
    """Edits of the scratch tree, each refused unless the recipe's section names the file."""

    def __init__(self, tree, title):
        self.tree = tree
        self.title = title
        with open(os.path.join(tree, DOCS), encoding="utf-8") as f:
            self.section = section_of(f.read(), title)
        self.edited = []

    def _path(self, rel):
        # A new file may be named by the section's pattern for it: `folder/NAME.cpp`.
        pattern = re.sub(r"[^/]+(\.\w+)$", r"NAME\1", rel)
        if f"`{rel}`" not in self.section and f"`{pattern}`" not in self.section:
            raise RecipeError(f"the recipe '{self.title}' edits {rel}, which its section of {DOCS} "
                              "does not name")
        if rel not in self.edited:
            self.edited.append(rel)
        return os.path.join(self.tree, rel)

    def read(self, rel):
        with open(self._path(rel), encoding="utf-8") as f:
            return f.read()

    def write(self, rel, text):
        with open(self._path(rel), "w", encoding="utf-8") as f:
            f.write(text)

    def insert(self, rel, anchor, text, after=True):
        """`text` on lines of its own after (or before) the one line matching the regex
        `anchor`."""
        lines = self.read(rel).split("\n")
        hits = [i for i, line in enumerate(lines) if re.search(anchor, line)]
        if len(hits) != 1:
            raise RecipeError(f"{rel}: {len(hits)} lines match {anchor!r}, the step wants one")
        at = hits[0] + (1 if after else 0)
        lines[at:at] = text.rstrip("\n").split("\n")
        self.write(rel, "\n".join(lines))

    def create(self, rel, text):
        path = self._path(rel)
        if os.path.exists(path):
            raise RecipeError(f"{rel} exists already")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def substitute(self, rel, pattern, replacement):
        """The one match of the regex `pattern` (across lines) replaced."""
        text = self.read(rel)
        found = len(re.findall(pattern, text, re.S))
        if found != 1:
            raise RecipeError(f"{rel}: {found} matches of {pattern!r}, the step wants one")
        self.write(rel, re.sub(pattern, replacement, text, flags=re.S))

    def replace(self, rel, old, new):
        text = self.read(rel)
        if text.count(old) != 1:
            raise RecipeError(f"{rel}: {text.count(old)} occurrences of {old!r}, the step wants one")
        self.write(rel, text.replace(old, new))

    def macro_row(self, rel, macro, row):
        """`row` as the last row of the multi-line macro `macro` (each row line ends in \\)."""
        lines = self.read(rel).split("\n")
        starts = [i for i, line in enumerate(lines) if line.startswith(f"#define {macro}(")]
        if len(starts) != 1:
            raise RecipeError(f"{rel}: no one #define {macro}")
        end = starts[0]
        while lines[end].rstrip().endswith("\\"):
            end += 1
        lines[end] = lines[end].rstrip() + " \\"
        rows = row.rstrip("\n").split("\n")
        lines[end + 1:end + 1] = [r + " \\" for r in rows[:-1]] + rows[-1:]
        self.write(rel, "\n".join(lines))


# A new rule of the pragma check: an initial value of -424242 is flagged.
def lint_rule(edit):
    edit.macro_row("src/pragma/rules.h", "PLCHOOK_PRAGMA_RULES",
                   '  X(RecipeProbe, "recipe-probe", 6, "Recipe probe value",\n'
                   '    "The initial value is the recipe probe.", "value= is -424242.",\n'
                   '    "Write another value.")')
    edit.insert("src/pragma/checker.cpp", r"const RangeValue& initValue = values\[4\];",
                "  if (initValue.present && initValue.value == -424242) "
                "findings.Add(Rule::kRecipeProbe);")
    edit.insert("tests/pragma/checker_suite.h", r"^const Finding kInitValue = ",
                'const Finding kRecipeProbe = {6, "Recipe probe value"};')
    edit.insert("tests/pragma/checker_suite.h", r"^const CheckCase kCheckCases\[\] = \{",
                '    {"the recipe probe", "value=-424242", {kRecipeProbe}},')
    edit.insert("tests/lint/lint_test.cpp", r'\{"MIN=0 MAX=1 value=7", "init-value-outside-range"\},',
                '      {"value=-424242", "recipe-probe"},')
    edit.replace("docs/lint.md", "`init-value-outside-range`;",
                 "`init-value-outside-range`, `recipe-probe`;")


# A new hook with a fixed answer.
def fixed_hook(edit):
    edit.macro_row("include/plchook.h", "PLCHOOK_FIXED_HOOK_ROWS",
                   '  F(X, HDllRecipeProbe, "HDllRecipeProbe", 0, (void))')
    edit.insert("src/hooks/plchook.def", r"^EXPORTS$", "    HDllRecipeProbe")
    edit.replace("tests/windows/CMakeLists.txt", "set(PLCHOOK_PLAIN_HOOKS\n",
                 "set(PLCHOOK_PLAIN_HOOKS\n  HDllRecipeProbe\n")
    edit.replace("docs/developers.md", "`HDllConfigureMemory` | `src/hooks/fixed_answers.cpp` |",
                 "`HDllConfigureMemory`, `HDllRecipeProbe` | `src/hooks/fixed_answers.cpp` |")


# A new conform check: the offset of byte 5 is 5, failed by a build of the test DLL that adds one.
def conform_check(edit):
    edit.create("tools/conform/checks/recipe_probe.cpp", """// recipeprobe: the offset of byte 5 is 5.
#include <cstdint>
#include <string>

#include "check.h"
#include "shared/tested_dll.h"

namespace plchook::conform {

void CheckRecipeProbe(const ChildContext& context, Report& report) {
  TestedDll dll(context.dll);
  if (Unavailable(dll, report)) return;
  uint16_t components[2] = {5, 0};
  int32_t offset = -1;
  dll.Call("HDllGetIECAddressOffsetEx", {0, 0, 'B', 0, 0, P(components), 0, 0, 0, P(&offset)},
           report);
  if (offset != 5) report.Fail("byte offset " + std::to_string(offset) + ", not 5");
}

}  // namespace plchook::conform
""")
    edit.insert("tools/conform/checks/table.cpp", r"^void CheckEditing\(",
                "void CheckRecipeProbe(const ChildContext& context, Report& report);")
    edit.insert("tools/conform/checks/table.cpp", r"CheckEditing, true\},",
                '    {"recipeprobe", "the offset of byte 5 is 5", CheckRecipeProbe, false},')
    edit.replace("tests/conform/broken_hooks.c", "    case 'B':\n      *offset = c[0];\n",
                 "    case 'B':\n      *offset = c[0];\n#ifdef CONFORM_FAULT_RECIPE_PROBE\n"
                 "      *offset += 1;\n#endif\n")
    edit.insert("tests/conform/CMakeLists.txt", r'^  NONE "" ""$',
                '  RECIPE_PROBE recipeprobe "byte offset 6, not 5"')
    edit.insert("docs/conform.md", r"^\| `editing` \| With the stand-in editor",
                "| `recipeprobe` | The offset of byte 5 is 5. |")
    edit.insert("docs/conform.md", r"^\| `HDllProjectOpen` leaves a log in `%TEMP%` \|",
                "| `HDllGetIECAddressOffsetEx` adds one to a byte's offset | `recipeprobe` |")


# A new output format: "count", one line with the number of findings.
COUNT_WRITER = """// count: one line, the number of findings.
#include "pragma/rules.h"
#include "report_writers.h"

namespace plchook::lint {
namespace {

class CountWriter final : public ReportWriter {
 public:
  explicit CountWriter(ReportOut& out) : out_(out) {}
  void Add(const LintResult& part) override {
    for (const Finding& f : part.findings) count_ += f.suppressed ? 0 : 1;
  }
  void Finish(const LintTotals&) override {
    out_.Buffer() += "count: " + std::to_string(count_) + "\\n";
  }

 private:
  ReportOut& out_;
  std::size_t count_ = 0;
};

}  // namespace

std::unique_ptr<ReportWriter> NewCountWriter(ReportOut& out, const ToUtf8&, const ToolInfo&) {
  return std::make_unique<CountWriter>(out);
}

std::string CountRuleList(const ToolInfo&) {
  std::string out;
  for (const Rule& rule : Rules()) out += std::string(rule.id) + "\\n";
  return out;
}

}  // namespace plchook::lint
"""


def output_format(edit):
    edit.create("tools/lint/reports/count.cpp", COUNT_WRITER)
    edit.insert("tools/lint/report_formats.cpp", r"^namespace \{$",
                "std::unique_ptr<ReportWriter> NewCountWriter(ReportOut&, const ToUtf8&, "
                "const ToolInfo&);\nstd::string CountRuleList(const ToolInfo&);\n", after=False)
    edit.replace("tools/lint/report_formats.cpp", "};\n\nconstexpr bool Unique(",
                 '    {"count", "findings counted", NewCountWriter, CountRuleList, false, false,\n'
                 "     ColumnUnit::kNone},\n};\n\nconstexpr bool Unique(")
    test = "tests/lint/lint_test.cpp"
    edit.insert(test, r'^\s*\{"text", "a\.st:1:1: error: "\},$', '      {"count", "count: "},')
    for default in ("true", "false"):
        edit.substitute(test, r'(lint::FormatNames\(' + default + r'\),\s*"[^"]*) or (\w+)"',
                        r'\1, \2 or count"')
    edit.substitute(test, r'none in (\w+)"\);', r'none in \1 and count");')
    edit.replace(test, '; checkstyle: Checkstyle XML");', '; checkstyle: Checkstyle XML; count: findings counted");')
    edit.substitute("tests/host/CMakeLists.txt", r"(--format is [^\"]*?) or (\w+), not 'xml'",
                    r"\1, \2 or count, not 'xml'")
    edit.replace("docs/lint.md", "\n\nIn the XML reports,",
                 "\n- `count`: one line, `count: N`, the number of findings.\n\nIn the XML reports,")
    edit.replace("docs/lint.md", "`--format`: `text` a line each",
                 "`--format`: `count` its ids, `text` a line each")
    edit.substitute("docs/lint.md", r"(formats as `plchook-host lint` \([^;]*?\w)(;)", r"\1, count\2")
    edit.substitute("docs/integrator.md", r"(lint \[--format [\w|]+)\]", r"\1|count]")


RECIPES = [
    {
        "name": "lint-rule",
        "title": "A lint rule",
        "change": lint_rule,
        "builds": [
            ("native", ["pragma_checker_test", "lint_test", "plchook-lint", "lint_report_sample"],
             r"^(pragma_checker_test|lint_test|lint_sarif_valid|lint_sarif_rules_valid)$", True),
            ("win32", ["plchook", "check_pragma_test"], r"^check_pragma_test$", False),
        ],
    },
    {
        "name": "format",
        "title": "An output format",
        "change": output_format,
        "builds": [
            ("native", ["lint_test", "plchook-lint"], r"^lint_test$", True),
            ("win32", ["plchook", "plchook-host"], r"^host_lint_", False),
        ],
    },
    {
        "name": "fixed-hook",
        "title": "A hook with a fixed answer",
        "change": fixed_hook,
        "builds": [
            ("win32", ["plchook", "plchook-host"], r"^(dll_boundary|host_exports|host_fixed)$",
             True),
            ("win32", ["all"], r"^(conform_|release_package$)", False),
        ],
    },
    {
        "name": "conform-check",
        "title": "A conform check",
        "change": conform_check,
        "builds": [
            ("win32", ["all"],
             r"^conform_(plchook|list|broken_none|broken_recipe_probe|no_stand_ins.*)$", False),
        ],
    },
]


def run(command, cwd, log, env=None):
    log.write(f"$ {' '.join(command)}\n")
    log.flush()
    return subprocess.run(command, cwd=cwd, stdout=log, stderr=subprocess.STDOUT,
                          env=env).returncode == 0


def copy_tree(destination):
    """The tree's files as they are now, tracked and untracked but not ignored."""
    listed = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                            cwd=ROOT, stdout=subprocess.PIPE, check=True).stdout
    if os.path.isdir(destination):
        shutil.rmtree(destination)
    for rel in listed.decode("utf-8").split("\0"):
        source = os.path.join(ROOT, rel)
        if not rel or not os.path.isfile(source):
            continue  # deleted in the work tree
        target = os.path.join(destination, rel)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(source, target, follow_symlinks=False)


def try_recipe(recipe, work, ci, werror):
    """None when the change builds and its tests pass, else what failed, in one line."""
    folder = os.path.join(work, recipe["name"])
    tree = os.path.join(folder, "tree")
    os.makedirs(folder, exist_ok=True)
    log_path = os.path.join(folder, "log.txt")
    with open(log_path, "w", encoding="utf-8") as log:
        copy_tree(tree)
        editor = Editor(tree, recipe["title"])
        try:
            recipe["change"](editor)
        except RecipeError as error:
            return str(error)
        log.write(f"edited: {', '.join(editor.edited)}\n")
        # What the tests find outside the tree (the SARIF validator) is the real tree's.
        validator = os.path.join(ROOT, "build", "tools", "sarif-multitool", "node_modules",
                                 "@microsoft", "sarif-multitool-linux", "Sarif.Multitool")
        env = dict(os.environ)
        env.pop("PLCHOOK_TESTS_NEED_ALL", None)  # the other presets are not built in the copy
        for preset, targets, tests, in_ci in recipe["builds"]:
            if ci and not in_ci:
                continue
            configure = ["cmake", "--preset", preset, f"-DPLCHOOK_WERROR={werror}",
                         f"-DPLCHOOK_SARIF_VALIDATOR={validator}"]
            if not run(configure, tree, log, env):
                return f"{preset}: configure failed (see {log_path})"
            if not run(["cmake", "--build", "--preset", preset, "--target", *targets], tree, log,
                       env):
                return f"{preset}: the build failed (see {log_path})"
            test = ["ctest", "--preset", preset, "-R", tests, "-j", "4"]
            if preset == "win32":
                test = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "scripts/wine-tests.sh",
                        "-R", tests, "-j", "4"]
            if not run(test, tree, log, env):
                return f"{preset}: tests matching {tests} failed (see {log_path})"
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("recipes", nargs="*", help="names (default: all)")
    parser.add_argument("--ci", action="store_true", help="only the builds CI runs")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--work", default=os.path.join(ROOT, "build", "recipes"))
    args = parser.parse_args()
    if args.list:
        for recipe in RECIPES:
            presets = ", ".join(b[0] + (" (CI)" if b[3] else "") for b in recipe["builds"])
            print(f"{recipe['name']}: '{recipe['title']}' ({presets})")
        return 0
    known = {r["name"]: r for r in RECIPES}
    unknown = [n for n in args.recipes if n not in known]
    if unknown:
        sys.exit(f"try-recipe: no recipe {', '.join(unknown)} (known: {', '.join(known)})")
    chosen = [known[n] for n in args.recipes] if args.recipes else RECIPES
    if args.ci:
        chosen = [r for r in chosen if any(b[3] for b in r["builds"])]
    werror = os.environ.get("PLCHOOK_WERROR", "OFF")
    failed = 0
    for recipe in chosen:
        presets = {b[0] for b in recipe["builds"] if b[3] or not args.ci}
        started = time.monotonic()
        error = try_recipe(recipe, os.path.abspath(args.work), args.ci, werror)
        took = f"{time.monotonic() - started:.0f} s"
        if error:
            failed += 1
            print(f"try-recipe: {recipe['name']}: {error}", file=sys.stderr)
        else:
            print(f"try-recipe: {recipe['name']}: built and tested ({', '.join(sorted(presets))}, "
                  f"{took})")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
