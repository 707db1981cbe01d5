#!/usr/bin/env bash
# Builds everything (the DLL, plchook-host and the release ZIPs; the portable code natively) and
# runs the main job: plchook-host against the freshly built DLL on the bundled example project.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-presets.sh
echo "built: build/win32/plchook.dll, build/win32/plchook-host.exe," build/win32/plchook-*-win32*.zip

# The clean-up deletes files, so it works on a copy of the example.
demo=build/demo
rm -rf "$demo" && mkdir -p "$demo" && cp -r examples/project "$demo/"

# Each command is shown as it can be pasted into a shell at the top of the checkout.
step() {
  local shown=scripts/plchook-host arg
  for arg in "$@"; do
    if [[ "$arg" =~ ^[A-Za-z0-9_./=:-]+$ ]]; then shown+=" $arg"; else shown+=" '${arg//\'/\'\\\'\'}'"; fi
  done
  printf '\n$ %s\n' "$shown"
  local status=0
  scripts/plchook-host "$@" || status=$?
  if [ "$status" -ne 0 ]; then printf '(exit status %d%s)\n' "$status" "${expected:-}"; fi
}
step exports
step fixed
step offset W 3
step offset W 3 --flag 1
step offset D 3
step offset X 2 5
step eci-path "$demo/project/Line.pro"
step clean-eci --dry-run "$demo/project/Line.pro"
step clean-eci "$demo/project/Line.pro"
expected=": findings, as expected: the pragma has a wrong subindex and an empty range" \
  step check-pragma 'parameter list subindex=2 MIN=10 MAX=5 value=7'
expected=": findings, as expected: the example holds faulty declarations to show them" \
  step lint examples/parameters.st
