#!/bin/sh
# usage: chain_of_groups_tree.sh ZYPDUMP GROUPS asan|plain
# A file of GROUPS groups, each listing the next one twice, has 2^GROUPS paths through a few bytes
# a group. Its class tree must come out under a memory limit of 1 GB: the walk stops repeating
# containers once its budget is spent and says so, and the command ends with status 3 (the tree
# written, that message reported), never aborts. A sanitized build cannot run under an address-space limit (its shadow memory alone is
# larger), so there the sanitizer enforces a resident-set limit instead.
set -u
zypdump=$1
groups=$2
build=$3
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT

byte() { printf "\\$(printf '%03o' "$1")"; }
u32() {
  byte $(($1 & 255)); byte $(($1 >> 8 & 255)); byte $(($1 >> 16 & 255)); byte $(($1 >> 24 & 255))
}
var() {
  v=$1
  while [ "$v" -ge 128 ]; do byte $((v & 127 | 128)); v=$((v >> 7)); done
  byte "$v"
}
zeros() { head -c "$1" /dev/zero; }
{
  printf 'MOIK'; u32 33554432; zeros 16; u32 1; u32 "$groups"; u32 1; zeros 28
  printf 'TYPE'; u32 0; u32 "$groups"; u32 0; zeros 16; printf 'XGroup'; zeros 26
  printf 'GUID'; zeros 12; printf 'SCHM'; u32 1; zeros 8
  printf 'STRS'; u32 2; u32 6; u32 0; u32 1; printf '\000link\000'
  # Each group: no transform, the next group twice (the last lists none), bounds, mode, name.
  i=1
  while [ $i -le "$groups" ]; do
    printf 'CTNR'; zeros 3; byte 0
    if [ $i -lt "$groups" ]; then byte 2; var $((i + 1)); var $((i + 1)); else byte 0; fi
    zeros 20; byte 1
    i=$((i + 1))
  done
} >"$d/chain.zyp"
echo "$(wc -c <"$d/chain.zyp") bytes, $groups groups"

status=0
if [ "$build" = asan ]; then
  # A small quarantine and no allocation stacks: the limit then measures the program's own memory.
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}hard_rss_limit_mb=1024:quarantine_size_mb=16:malloc_context_size=0:detect_leaks=0" \
    "$zypdump" --tree "$d/chain.zyp" >/dev/null 2>"$d/messages.txt" || status=$?
else
  (ulimit -v 1048576 && exec "$zypdump" --tree "$d/chain.zyp") >/dev/null 2>"$d/messages.txt" ||
    status=$?
fi
if [ "$status" != 3 ]; then
  head -c 2000 "$d/messages.txt" >&2
  echo "the tree of the chain ended with status $status" >&2
  exit 1
fi
budget='The class tree is too large \([0-9]+ nodes, [0-9]+ MiB\): containers met again show only their own node'
if ! grep -Eqx "$budget" "$d/messages.txt"; then
  head -c 2000 "$d/messages.txt" >&2
  echo "no message of the spent budget" >&2
  exit 1
fi
