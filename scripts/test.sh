#!/usr/bin/env bash
# Builds the presets and runs the whole test suite: the portable code natively with sanitizers,
# the MSVC-mode check, then the DLL and its tests under Wine on a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-presets.sh
# The sources as .clang-format has them (scripts/check-format.sh --fix formats them).
scripts/check-format.sh

# Every preset is built above: a test that needs another's build fails rather than skips.
export PLCHOOK_TESTS_NEED_ALL=1
ctest --preset native -j 4
# Again with the plain loops alone, which the vector code covers over in the build above.
ctest --preset native-nosimd -j 4
# Each routine change as docs/developers.md's recipes write it, made in a scratch copy and tested.
scripts/try-recipe.py --ci
# The MSVC-mode DLL's export table against the MinGW DLL's.
ctest --preset msvc-check

# The Windows tests show real message boxes and start programs, so they get a display of their own.
xvfb-run -a -s "-screen 0 1280x1024x24" scripts/wine-tests.sh -j 4
