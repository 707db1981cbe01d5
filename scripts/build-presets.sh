#!/usr/bin/env bash
# Installs what is missing, then configures and builds both presets. PLCHOOK_WERROR=ON (as CI
# sets it) makes every warning an error.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
for preset in native win32; do
  cmake --preset "$preset" -DPLCHOOK_WERROR="${PLCHOOK_WERROR:-OFF}" >/dev/null
  cmake --build --preset "$preset"
done
