#!/bin/sh
# usage: zyp3d_many_groups.sh MAKE_SAMPLE ZYPDUMP asan|plain
# A model file of about 20 MB that holds nothing but empty group records (seven bytes each) is
# imported onto the sample's crate shape. The import must end with the trees found unequal, within
# a memory limit of four times the file's size above what the program takes for itself. A sanitized
# build cannot run under an address-space limit (its shadow memory alone is larger), so there the
# sanitizer enforces a resident-set limit instead.
set -eu
make_sample=$1
zypdump=$2
build=$3
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT

"$make_sample" "$d/demo.zyp" >/dev/null
crate=$("$zypdump" "$d/demo.zyp" | sed -n 's/^container \([0-9]*\) XShape .*name="Crate \[.*/\1/p')
test -n "$crate"

byte() { printf "\\$(printf '%03o' "$1")"; }
u16() { byte $(($1 & 255)); byte $(($1 >> 8 & 255)); }
# Doubles a file n times.
double() {
  i=0
  while [ $i -lt "$2" ]; do cat "$1" "$1" >"$1.2"; mv "$1.2" "$1"; i=$((i + 1)); done
}
# An empty group: kind, empty name, no transform, no children.
{ printf 'GO\000\000\000'; u16 0; } >"$d/group"
double "$d/group" 12
# A group of 4000 empty groups, 28,007 bytes.
{ printf 'GO\000\000\000'; u16 4000; head -c 28000 "$d/group"; } >"$d/block"
double "$d/block" 10
# The root: an interior node of 700 such groups, about 19.6 MB.
{ printf 'Z3D\000IN\000r\000\000'; u16 700; head -c $((700 * 28007)) "$d/block"; } >"$d/many.zyp3d"
size=$(wc -c <"$d/many.zyp3d")
# What the program takes for itself (a sanitized one importing a small model file takes 70 MB),
# and four times the file.
limit_mb=$((100 + 4 * size / 1048576))
echo "$size bytes, limit $limit_mb MiB"

status=0
if [ "$build" = asan ]; then
  # A small quarantine and no allocation stacks: the limit then measures the program's own memory.
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}hard_rss_limit_mb=$limit_mb:quarantine_size_mb=16:malloc_context_size=0:detect_leaks=0:exitcode=86" \
    "$zypdump" --import-zyp3d "$crate" "$d/many.zyp3d" "$d/demo.zyp" >/dev/null \
    2>"$d/messages.txt" || status=$?
else
  (ulimit -v $((limit_mb * 1024)) &&
    exec "$zypdump" --import-zyp3d "$crate" "$d/many.zyp3d" "$d/demo.zyp") >/dev/null \
    2>"$d/messages.txt" || status=$?
fi
differs="The model's tree in \"many.zyp3d\" differs from the container's, XShape \[$crate\] \"Crate\" in \"demo.zyp\""
if [ "$status" != 1 ] || ! grep -qx "$differs" "$d/messages.txt"; then
  head -c 2000 "$d/messages.txt" >&2
  echo "the import ended with status $status" >&2
  exit 1
fi
