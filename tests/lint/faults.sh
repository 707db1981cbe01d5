#!/bin/bash
# plchook-lint under the faults CI machines produce: outputs that would replace an input, full
# disks, kills, closed descriptors, values that try to begin a line, empty values. Each case is
# one line of a table; each says what it shows when it fails.
#   faults.sh PROGRAM WORK [UNSANITIZED]
# UNSANITIZED, a build without sanitizers (the lint preset's), takes the cases of a limit of
# address space, which a sanitizer's own reservations would not pass.
set -u
lint=$1
work=$2
unsanitized=${3:-}
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
failed=0
exec 3>&2

fail() {
  echo "FAIL: $*" >&3
  failed=1
}

# A tree with findings in several files, big enough that a run takes a moment.
mkdir -p src/deep
printf '{MIN=x}\n' > src/a.st
printf 'VAR\n  b : INT; {MIN=5 MAX=1}\nEND_VAR\n' > src/b.st
for i in $(seq 1 300); do printf 'VAR x%d : INT; {MIN=%d MAX=1} END_VAR\n' "$i" "$i"; done > src/deep/many.st
# Enough findings that a report takes a moment to write, for the kills.
mkdir -p big
for f in $(seq 1 40); do cp src/deep/many.st "big/f$f.st"; done
cp -r src keep
"$lint" --write-baseline base.json src > /dev/null 2>&1
cp base.json base.keep
"$lint" --format sarif src > reference.sarif 2> /dev/null
"$lint" --format sarif src --output old.sarif > /dev/null 2>&1

# Runs the lint with "$@" in a subshell; sets rc, out, err.
run() {
  rc=0
  out=$("$lint" "$@" 2> err.txt < "${stdin:-/dev/null}") || rc=$?
  err=$(cat err.txt)
}

# The sources and the baseline as they were.
untouched() {
  diff -r src keep > /dev/null && cmp -s base.json base.keep
}

# At most one line, with no control character in it, and none that begins a workflow command.
one_line() {
  [ "$(printf '%s' "$err" | grep -c '')" -le 1 ] && ! printf '%s\n' "$err" | grep -q '^::' &&
    ! printf '%s' "$err" | LC_ALL=C grep -q '[[:cntrl:]]'
}

ln -s src/a.st link.st

# --- Refused before anything is read or written: exit 2, one line, every input as it was.
while IFS='|' read -r what args expected; do
  [ -z "$what" ] && continue
  stdin=src/a.st
  eval "run $args"
  stdin=
  if [ "$rc" != 2 ] || ! untouched || ! one_line || ! printf '%s' "$err" | grep -q -- "$expected"; then
    fail "$what: exit $rc, $err"
  fi
  cp -r keep/. src/
  cp base.keep base.json
done <<'EOF'
the baseline written over a source|--write-baseline src/a.st src|the baseline src/a.st would overwrite the source src/a.st
the baseline written over a source through a link|--write-baseline link.st src|would overwrite the source
the report over the baseline read|--output base.json --baseline base.json src|would overwrite the baseline base.json
the report and the baseline written one file|--write-baseline out.json --output out.json src|would overwrite the baseline out.json it writes
the report over standard input's file|--output src/a.st -|would overwrite the source - (standard input)
the rule list over a source|--list-rules --output src/b.st|would overwrite the source src/b.st
the report in a folder that is not there|--output gone/r.sarif src|cannot write the report gone/r.sarif: No such file or directory
an empty output|--output '' src|--output is given an empty value
an empty baseline|--baseline '' src|--baseline is given an empty value
an empty baseline written|--write-baseline= src|--write-baseline is given an empty value
an empty path|''|an empty path is given
standard input twice|- -|- is given twice
EOF

# --- Written whole or not at all: the old file stands until the new one is complete.
# A file size limit stands in for a full disk (no mount needed): the write fails with EFBIG.
cp old.sarif r.sarif
rc=0; (trap '' XFSZ; ulimit -f 4; exec "$lint" --format sarif --output r.sarif src) 2> err.txt || rc=$?
err=$(cat err.txt)
if [ "$rc" != 2 ] || ! cmp -s r.sarif old.sarif || ! one_line || ! grep -q "cannot write the report r.sarif: File too large" err.txt; then
  fail "a report on a full disk: exit $rc, $err"
fi
rc=0; (trap '' XFSZ; ulimit -f 4; exec "$lint" --baseline base.json --write-baseline base.json src) > out.txt 2> err.txt || rc=$?
err=$(cat err.txt)
if [ "$rc" != 2 ] || ! cmp -s base.json base.keep || ! grep -q "cannot write the baseline base.json: File too large" err.txt ||
  grep -q "could not be checked" out.txt; then
  fail "a baseline replaced on a full disk: exit $rc, $err"
fi
ls ./*.tmp src/*.tmp > /dev/null 2>&1 && fail "a failed write left its temporary file"

# Killed at random moments of a run (the text report is written as the run goes): the report is
# the old one or the whole new one, never a part.
"$lint" --output old.txt src > /dev/null 2>&1
start=$(date +%s%N)
"$lint" --output big.txt --jobs 2 big > /dev/null 2>&1
took=$((($(date +%s%N) - start) / 1000))  # microseconds
cp old.txt r.txt
for i in $(seq 1 12); do
  at=$((RANDOM * took / 32768 + 1))
  (timeout -s KILL "$((at / 1000000)).$(printf '%06d' $((at % 1000000)))" "$lint" --output r.txt --jobs 2 big) > /dev/null 2>&1
  cmp -s r.txt old.txt || cmp -s r.txt big.txt || { fail "killed run $i left a part of the report"; break; }
done 2> /dev/null
rm -f ./*.tmp src/*.tmp

# --- Standard error closed: the report file cannot take its place, and messages stay out of it
# (a pipe named last is complained of once the report's first pieces are written).
mkfifo big/zz.st
rc=0; "$lint" --output closed.txt --jobs 1 big 2>&- || rc=$?
"$lint" --output open.txt --jobs 1 big 2> /dev/null
cmp -s closed.txt open.txt || fail "with standard error closed, the report holds other text"
rm big/zz.st

# --- Never a silent skip: what a walk cannot enter, stat or list is named with why, exit 2.
walk=$(mktemp -d)
chmod 755 "$walk"
mkdir -p "$walk/t/locked/sub"
printf '{MIN=x}\n' > "$walk/t/locked/sub/b.st"
ln -s sub "$walk/t/locked/linked"
chmod 444 "$walk/t/locked"  # listed, not entered
# A folder deeper than PATH_MAX: made a step at a time, from inside.
(cd "$walk" && mkdir deep && cd deep && for i in $(seq 1 45); do mkdir "$(printf 'd%.0s' $(seq 1 99))" && cd d*; done &&
  printf '{MIN=x}\n' > x.st)
as_user=()
[ "$(id -u)" = 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
while IFS='|' read -r what path expected; do
  [ -z "$what" ] && continue
  rc=0; (cd "$walk" && "${as_user[@]}" "$lint" "$path") > out.txt 2> err.txt || rc=$?
  if [ "$rc" != 2 ] || ! grep -q -- "$expected" err.txt || grep -q "no IEC source files" err.txt; then
    fail "$what: exit $rc, $(head -c 300 err.txt)"
  fi
done <<'EOF2'
a link in a folder that cannot be entered|t|cannot tell what t/locked/linked is: Permission denied
a folder that cannot be entered|t|cannot list t/locked/sub: Permission denied
a folder deeper than PATH_MAX|deep|File name too long
EOF2
chmod 755 "$walk/t/locked"
rm -rf "$walk"

# --- A link to a folder outside the folders given is named, not followed (a link to /proc would
# lint the machine); one inside is followed; --follow-links follows all.
mkdir -p links/tree/sub links/outside
printf '{MIN=x}\n' > links/tree/sub/a.st
printf '{MIN=x}\n' > links/outside/b.st
ln -s ../outside links/tree/out
ln -s sub links/tree/again
ln -s /proc links/tree/proc
rc=0; out=$(cd links && "$lint" tree 2>&1) || rc=$?
if [ "$rc" != 1 ] || [ "$(printf '%s\n' "$out" | grep -c 'error:')" != 1 ] ||
  ! printf '%s' "$out" | grep -q "2 link(s) to folders outside the folders given not followed (--follow-links follows them): tree/out, tree/proc"; then
  fail "links outside the tree: exit $rc, $(printf '%s' "$out" | head -c 300)"
fi
rc=0; out=$(cd links && "$lint" --follow-links --exclude proc tree 2>&1) || rc=$?
[ "$rc" = 1 ] && printf '%s' "$out" | grep -q "tree/out/b.st" || fail "--follow-links: exit $rc, ${out:0:300}"

# --- One line each, whatever the values: no second line, none a workflow command, none huge.
printf '{"version": 2, "findings": [{"file": "a", "rule": "value-syntax", "fingerprint": "0\\n::error title=injected::"}]}' > bad.json
{ printf '{"version": 2, "findings": [{"file": "a", "rule": "value-syntax", "fingerprint": "'
  head -c 10000000 /dev/zero | tr '\0' '0'
  printf '"}]}'; } > huge.json
long=$(head -c 100000 /dev/zero | tr '\0' 'v')
while IFS='|' read -r what args; do
  [ -z "$what" ] && continue
  eval "run $args"
  if [ "$rc" != 2 ] || ! one_line || [ "${#err}" -gt 2000 ]; then
    fail "$what: exit $rc, ${#err} bytes: ${err:0:300}"
  fi
done <<'EOF'
a format with a line feed|--format $'text\n::error title=injected::' src
an extension with a carriage return|--extensions $'st\r' src
a rule id with a line feed|--ignore $'value-syntax\n::warning::x' src
a value of 100,000 bytes|--format "$long" src
a baseline holding a line feed|--baseline bad.json src
a baseline holding a value of 10 MB|--baseline huge.json src
EOF

# --- A write failure of any output names what and why, and exits 2.
while IFS='|' read -r what args expected; do
  [ -z "$what" ] && continue
  rc=0; eval "\"$lint\" $args" > /dev/full 2> err.txt || rc=$?
  if [ "$rc" != 2 ] || ! grep -q "^plchook-lint: cannot write $expected to standard output: No space left on device$" err.txt; then
    fail "$what: exit $rc, $(cat err.txt)"
  fi
done <<'EOF'
the help|--help|the help
the version|--version|the version
the rule list|--list-rules|the rule list
the report|src|the report
EOF

# --- A device named as a source is read to its first NUL, not until memory runs out.
rc=0; timeout 120 "$lint" /dev/zero > /dev/null 2> err.txt || rc=$?
grep -q "cannot check /dev/zero: a NUL byte on line 1" err.txt || fail "/dev/zero: exit $rc, $(head -c 300 err.txt)"

# --- Out of memory is one line and exit 2; threads bounded, so many processors need about what
# one does. Limits of address space (KiB) on a tree of 2,000 files.
if [ -x "$unsanitized" ]; then
  mkdir -p many
  for i in $(seq 1 2000); do printf 'VAR x : INT; {MIN=%d MAX=1} END_VAR\n' "$i" > "many/f$i.st"; done
  while IFS='|' read -r what limit args expected; do
    [ -z "$what" ] && continue
    rc=0; (ulimit -v "$limit"; eval "exec \"\$unsanitized\" $args many") > /dev/null 2> err.txt || rc=$?
    err=$(cat err.txt)
    if [ "$rc" != "$expected" ] || ! one_line; then fail "$what: exit $rc, $(head -c 300 err.txt)"; fi
    if [ "$expected" = 2 ] && ! grep -q "^plchook-lint: out of memory" err.txt; then
      fail "$what: $(head -c 300 err.txt)"
    fi
  done <<'EOF2'
a thread a processor in 100 MiB|100000||1
a thread a processor in 60 MiB|60000||1
one thread in 60 MiB|60000|--jobs 1|1
too little to run|4000|--jobs 64|2
EOF2
elif [ "${PLCHOOK_TESTS_NEED_ALL:-}" = 1 ]; then
  fail "no build without sanitizers at '$unsanitized' for the address-space cases: build the lint preset"
else
  echo "the address-space cases need a build without sanitizers (the lint preset): not run"
fi

exit $failed
