#!/usr/bin/env bash
# Installs what building and testing plchook needs on Debian 12. Idempotent: quiet and quick when
# everything is already there.
set -euo pipefail

# make and a default C and C++ compiler (cc, c++) are what the lint preset builds with, as a Linux
# user without clang or Ninja builds it; a minimal Debian has neither. clang and lld build the
# Windows binaries (against MinGW-w64's libraries); osslsigncode signs them; help2man writes
# plchook-lint's man page; python3-yaml reads the example CI files in their tests. MinGW-w64's
# x86-64 libraries and wine64 are for plchook-lint.exe, the lint for 64-bit Windows.
# librapidxml-dev (header-only, so the Windows builds take it too) reads the lint's XML containers,
# libtomlplusplus-dev (toml++ 3.3, header-only as well) its configuration, plchook-lint.toml.
# xmllint validates the lint's JUnit and Checkstyle reports against their schemas.
packages=(
  cmake ninja-build make gcc g++ git
  g++-mingw-w64-i686 g++-mingw-w64-x86-64-posix
  wine wine32:i386 wine64
  googletest libbenchmark-dev
  clang llvm lld libclang-rt-14-dev
  clang-tools-14 clang-format-14 libc++-14-dev libwine-dev:i386 zip
  osslsigncode openssl help2man python3-yaml librapidxml-dev libxml2-utils
  nlohmann-json3-dev libtomlplusplus-dev neovim
  xvfb xauth
  locales
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
  missing+=(__update__)
fi
# npm may come with a Node.js of the machine's own; Debian's is only for a machine without one.
if ! command -v npm >/dev/null; then packages+=(npm); fi
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "plchook: installing: ${missing[*]/__update__/}" >&2
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  to_install=()
  for p in "${missing[@]}"; do [ "$p" = __update__ ] || to_install+=("$p"); done
  if [ ${#to_install[@]} -gt 0 ]; then
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${to_install[@]}" >/dev/null
  fi
fi

# The SARIF validator the lint's SARIF test runs: a self-contained Linux build from the npm
# registry, kept inside the build tree so nothing outside the checkout changes.
sarif_version=5.7.0
sarif_dir="$(cd "$(dirname "$0")/.." && pwd)/build/tools/sarif-multitool"
sarif_tool="$sarif_dir/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool"
if [ ! -x "$sarif_tool" ] || [ "$(cat "$sarif_dir/.version" 2>/dev/null)" != "$sarif_version" ]; then
  echo "plchook: installing the SARIF multitool $sarif_version into $sarif_dir" >&2
  mkdir -p "$sarif_dir"
  npm install --prefix "$sarif_dir" --cache "$sarif_dir/.npm-cache" --no-save --no-audit \
    --no-fund --loglevel=error \
    "@microsoft/sarif-multitool-linux@$sarif_version" >/dev/null
  echo "$sarif_version" > "$sarif_dir/.version"
fi

# The npm packages of the language server's protocol tests, of the VS Code extension and of the
# report schemas' validator, as their package-lock.json pins them, each in a tree of its own
# under build/tools/.
npm_tree() {
  local name=$1 from="$root/$2" dir="$root/build/tools/$1"
  if ! cmp -s "$from/package-lock.json" "$dir/.installed-lock" || [ ! -d "$dir/node_modules" ]; then
    echo "plchook: installing the npm packages of $2 into $dir" >&2
    mkdir -p "$dir"
    cp "$from/package.json" "$from/package-lock.json" "$dir/"
    npm ci --prefix "$dir" --cache "$dir/.npm-cache" --no-audit --no-fund --loglevel=error >/dev/null
    cp "$from/package-lock.json" "$dir/.installed-lock"
  fi
}
root="$(cd "$(dirname "$0")/.." && pwd)"
# vsce and the editors' tests need Node.js 20 or later; Debian 12's is 18. Where the machine's is
# older, the build takes the one of this tree (CMake looks there first).
if [ "$(node -p 'process.versions.node.split(".")[0] >= 20' 2>/dev/null)" != true ]; then
  npm_tree node scripts/node
fi
npm_tree lsp-tests tests/lint-server
npm_tree vscode-extension editors/vscode
# ajv, the JSON Schema validator the lint's Code Quality report is checked with.
npm_tree ajv tests/lint/schemas

# Wine takes the ANSI code page from the locale: the pragma tests also run under ja_JP.UTF-8, which
# gives code page 932.
if ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
  echo "plchook: generating the locale ja_JP.UTF-8" >&2
  if grep -q '^# *ja_JP\.UTF-8 UTF-8' /etc/locale.gen; then
    "${sudo_cmd[@]}" sed -i 's/^# *\(ja_JP\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  elif ! grep -qx 'ja_JP\.UTF-8 UTF-8' /etc/locale.gen; then
    echo 'ja_JP.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${sudo_cmd[@]}" locale-gen >/dev/null
fi
