#!/bin/sh
# usage: hostile_files.sh MAKE-SAMPLE ZYPDUMP
# Files that are no container files, or whose header cannot be right, given to zypdump: each is
# refused with status 2 and one message on standard error that names it, and nothing is listed. The
# sample, a good file, lists without a message.
set -u
make_sample=$1
zypdump=$2
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
failed=0

u32() { printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $(($1 & 255)) $(($1 >> 8 & 255)) \
  $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }

{ printf '\211PNG\r\n\032\n'; head -c 192 /dev/zero | tr '\000' '\377'; } >"$d/photo.zyp"
printf 'Just a few lines of text.\n' >"$d/notes.zyp"
: >"$d/empty.zyp"
printf 'MOI' >"$d/moi.zyp"
{ printf 'FSB4'; head -c 261116 /dev/zero; } >"$d/sounds.zyp"
{ printf 'MOIK'; head -c 36 /dev/zero; } >"$d/stub.zyp"
{ printf 'MOIK'; u32 33554432; head -c 20 /dev/zero; u32 4294967295; u32 1; head -c 28 /dev/zero
  head -c 64 /dev/zero; } >"$d/counted.zyp"

not_ours='is not a container file: it does not begin with "MOIK".'
# check FILE MESSAGE
check() {
  status=0
  "$zypdump" "$d/$1" >"$d/out.txt" 2>"$d/err.txt" || status=$?
  printf '%s\n' "$2" >"$d/want.txt"
  if [ "$status" != 2 ] || ! cmp -s "$d/want.txt" "$d/err.txt" || [ -s "$d/out.txt" ]; then
    echo "$1: status $status, messages:" >&2
    cat "$d/err.txt" >&2
    echo "wanted status 2 and: $2" >&2
    failed=1
  fi
}
for name in photo notes empty moi sounds; do
  check "$name.zyp" "\"$name.zyp\" $not_ours"
done
check stub.zyp 'The file "stub.zyp" is shorter than the header of a container file'
check counted.zyp \
  'The header of "counted.zyp" counts 4294967295 containers, more than the file can hold'

"$make_sample" "$d/good.zyp" >/dev/null
if ! "$zypdump" "$d/good.zyp" >"$d/out.txt" 2>"$d/err.txt" || [ -s "$d/err.txt" ] ||
    ! [ -s "$d/out.txt" ]; then
  echo "good.zyp: not listed cleanly" >&2
  cat "$d/err.txt" >&2
  failed=1
fi
exit $failed
