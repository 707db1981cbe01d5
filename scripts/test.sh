#!/usr/bin/env bash
# Builds both presets and runs the whole test suite: the portable code natively with sanitizers,
# then the DLL and its tests under Wine on a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-presets.sh

ctest --preset native

# The Windows tests show real message boxes and start programs, so they get a display of their own.
# Wine's server is stopped afterwards, also when a test fails.
export WINEPREFIX="$PWD/build/win32/wineprefix"
stop_wine() { wineserver -k </dev/null >/dev/null 2>&1 || true; }
trap stop_wine EXIT
# A persistent server for the whole run, and its services, all on /dev/null: Wine's background
# processes keep the streams they were started with, and a pipe held open never ends.
wineserver -p </dev/null >/dev/null 2>&1 || true
build/win32/wine-run wineboot </dev/null >/dev/null 2>&1
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset win32
