#!/usr/bin/env bash
# Runs the win32 preset's tests under Wine. Meant to run inside the display the tests use (see
# test.sh): Wine's server and services are started here, so they see that display too, with
# /dev/null as their streams, since Wine's background processes keep the streams they were
# started with and a test runner reading a pipe they hold would never see it end.
set -euo pipefail
cd "$(dirname "$0")/.."
export WINEPREFIX="$PWD/build/win32/wineprefix"
stop_wine() { wineserver -k </dev/null >/dev/null 2>&1 || true; }
trap stop_wine EXIT
stop_wine
wineserver -p </dev/null >/dev/null 2>&1 || true
cmake/wine-run "$WINEPREFIX" wineboot </dev/null >/dev/null 2>&1
ctest --preset win32 "$@"
