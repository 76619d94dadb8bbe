#!/bin/sh
# zypdump --bank prints the sample tree of a one-sample FSB5 bank written here byte by byte.
set -e
zypdump="$1"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
{
  printf 'FSB5\001\000\000\000\001\000\000\000\010\000\000\000\000\000\000\000\004\000\000\000'
  head -c 36 /dev/zero
  printf '\000\000\000\000\050\000\000\000abcd'
} >"$d/one.fsb"
printf '%s\n' '0' '  lengthsamples = 10' '  lengthcompressedbytes = 4' '  mode = 0' \
  '  deffreq = 44100' '  numchannels = 1' >"$d/expected"
"$zypdump" --bank "$d/one.fsb" >"$d/actual"
diff "$d/expected" "$d/actual"
# Not a bank: an empty tree and exit status 1; a missing file: exit status 2.
printf 'RIFF' >"$d/not.fsb"
status=0; "$zypdump" --bank "$d/not.fsb" >"$d/actual" || status=$?
[ "$status" = 1 ] && [ ! -s "$d/actual" ]
status=0; "$zypdump" --bank "$d/missing.fsb" 2>/dev/null || status=$?
[ "$status" = 2 ]
