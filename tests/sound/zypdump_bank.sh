#!/bin/sh
# zypdump --bank prints the sample tree of a one-sample FSB5 bank written here byte by byte. A
# bank whose data end before a sample's is printed as far as it was read, says why, and ends with
# 3. Files that are no bank at all (a few bytes of another format, one byte, a container file)
# print nothing, name the file and end with 2, as a missing file does.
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

# Two samples, the second said to start 64 bytes into data the bank holds 4 of.
{
  printf 'FSB5\001\000\000\000\002\000\000\000\020\000\000\000\000\000\000\000\004\000\000\000'
  head -c 36 /dev/zero
  printf '\000\000\000\000\050\000\000\000\000\001\000\000\050\000\000\000abcd'
} >"$d/cut.fsb"
status=0; "$zypdump" --bank "$d/cut.fsb" >"$d/actual" 2>"$d/err" || status=$?
[ "$status" = 3 ]
grep -q "the sample's data run past the end of the file" "$d/err"

printf 'RIFF' >"$d/not.fsb"
printf 'x' >"$d/byte.fsb"
{ printf 'MOIK\000\000\000\002'; head -c 56 /dev/zero; } >"$d/container.zyp"
for name in not.fsb byte.fsb container.zyp; do
  status=0; "$zypdump" --bank "$d/$name" >"$d/actual" 2>"$d/err" || status=$?
  # Apart: under set -e a failed test on the left of && would not end the script.
  [ "$status" = 2 ]
  [ ! -s "$d/actual" ]
  grep -q "\"$name\"" "$d/err"
done
status=0; "$zypdump" --bank "$d/missing.fsb" 2>/dev/null || status=$?
[ "$status" = 2 ]
