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

step() {
  printf '\n$ plchook-host %s\n' "$*"
  scripts/plchook-host "$@" || printf '(exit status %d)\n' "$?"
}
step exports
step fixed
step offset W 3
step offset W 3 --flag 1
step offset D 3
step offset X 2 5
step eci-path --project "$demo/project/Line.pro"
step clean-eci "$demo/project/Line.pro"
step check-pragma 'parameter list subindex=2 MIN=10 MAX=5 value=7'
step lint examples/parameters.st
