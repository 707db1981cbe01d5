#!/usr/bin/env bash
# Installs what building and testing plchook needs on Debian 12. Idempotent: quiet and quick when
# everything is already there.
set -euo pipefail

packages=(
  cmake ninja-build git
  g++-mingw-w64-i686
  wine wine32:i386
  googletest libbenchmark-dev
  clang llvm lld libclang-rt-14-dev
  clang-tools-14 libc++-14-dev libwine-dev:i386 zip
  xvfb xauth
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
  missing+=(__update__)
fi
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then exit 0; fi

echo "plchook: installing: ${missing[*]/__update__/}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
to_install=()
for p in "${missing[@]}"; do [ "$p" = __update__ ] || to_install+=("$p"); done
if [ ${#to_install[@]} -gt 0 ]; then
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${to_install[@]}" >/dev/null
fi
