#!/usr/bin/env bash
# Installs what is missing, then configures and builds the presets: the portable code natively,
# with and without its vector code, the DLL and its tests for Windows, plchook-lint.exe for 64-bit
# Windows, the same sources in MSVC mode, and plchook-lint alone as a user without Wine builds it. PLCHOOK_WERROR=ON (as CI sets it) makes every warning an error.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
for preset in native native-nosimd win32 win64 lint; do
  cmake --preset "$preset" -DPLCHOOK_WERROR="${PLCHOOK_WERROR:-OFF}" >/dev/null
  cmake --build --preset "$preset"
done
# /WX always: the check is its warnings.
cmake --preset msvc-check >/dev/null
cmake --build --preset msvc-check
