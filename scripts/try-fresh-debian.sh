#!/usr/bin/env bash
# Runs the README's two commands where nothing was installed by hand: a minimal Debian 12 root
# (debootstrap --variant=minbase, then only git and ca-certificates), a clone of this checkout's
# HEAD inside it, both commands as root, each timed. The root gets this machine's apt sources,
# resolver and local certificate authorities, so that the package registries answer as they do
# here. Needs root. Usage: scripts/try-fresh-debian.sh [DIR] (default /var/tmp/plchook-fresh;
# an existing DIR is removed first).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
root="${1:-/var/tmp/plchook-fresh}"
if [ "$(id -u)" -ne 0 ]; then echo "try-fresh-debian: run as root" >&2; exit 2; fi

mounted=()
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
}
trap unmount_all EXIT

if ! command -v debootstrap >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
fi
if [ -d "$root" ]; then
  for m in proc sys dev; do umount -l "$root/$m" 2>/dev/null || true; done
  rm -rf --one-file-system "$root"
fi

mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
start=$(date +%s)
debootstrap --variant=minbase bookworm "$root" "${mirror:-http://deb.debian.org/debian}" >/dev/null
echo "try-fresh-debian: minimal root in $(($(date +%s) - start)) s"

rm -f "$root"/etc/apt/sources.list
cp -a /etc/apt/sources.list /etc/apt/sources.list.d "$root/etc/apt/" 2>/dev/null || true
# Sources this machine turned off stay off; their keys are not in the new root anyway.
find "$root/etc/apt/sources.list.d" -name '*.disabled*' -delete
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$root/usr/local/share/ca-certificates"
cp -a /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/" 2>/dev/null || true

# /dev with what is mounted below it (pts, shm: Wine's server needs them).
mount -t proc proc "$root/proc" && mounted+=("$root/proc")
mount -t sysfs sys "$root/sys" && mounted+=("$root/sys")
mount --rbind /dev "$root/dev" && mount --make-rslave "$root/dev" && mounted+=("$root/dev")

in_root() { chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }
in_root bash -c 'export DEBIAN_FRONTEND=noninteractive; apt-get update -qq &&
  apt-get install -y -qq --no-install-recommends git ca-certificates >/dev/null && update-ca-certificates >/dev/null'

git clone -q "$top" "$root/root/plchook"
for command in scripts/build.sh scripts/test.sh; do
  start=$(date +%s)
  status=0
  in_root bash -c "cd /root/plchook && $command" >"$root/root/${command##*/}.log" 2>&1 || status=$?
  echo "try-fresh-debian: $command: exit status $status in $(($(date +%s) - start)) s" \
       "(log: $root/root/${command##*/}.log)"
  [ "$status" -eq 0 ] || exit 1
done
