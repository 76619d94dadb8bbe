#!/bin/sh
# usage: command_line.sh MAKE-SAMPLE ZYPDUMP
# Both tools print their usage on --help and -h to standard output and end with 0; zypdump's states
# its exit statuses. An argument that starts with "-" where a file name is due is refused with
# status 2, and so is an unknown option or one without its argument, each named. Neither writes a
# file then: every command runs in an empty folder, which must stay empty. "--" ends zypdump's
# options; --resave writes OUT under the name given, and refuses a named pipe and a device.
set -u
make_sample=$1
zypdump=$2
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
mkdir "$d/in" "$d/work"
"$make_sample" "$d/in/sample.zyp" >/dev/null
sample=$d/in/sample.zyp
failed=0

# run STATUS TOOL ARG...: the command ends with STATUS and leaves the folder empty.
run() {
  want=$1
  shift
  status=0
  (cd "$d/work" && exec "$@") >"$d/in/out.txt" 2>"$d/in/err.txt" || status=$?
  if [ "$status" != "$want" ]; then
    echo "$*: status $status, not $want" >&2
    cat "$d/in/err.txt" >&2
    failed=1
  fi
  if [ -n "$(ls -A "$d/work")" ]; then
    echo "$*: wrote $(ls -A "$d/work")" >&2
    rm -rf "$d/work" && mkdir "$d/work"
    failed=1
  fi
}

for tool in "$make_sample" "$zypdump"; do
  for arg in --help -h; do
    run 0 "$tool" "$arg"
    if ! grep -q '^usage: ' "$d/in/out.txt" || [ -s "$d/in/err.txt" ]; then
      echo "$tool $arg: no usage on standard output alone" >&2
      failed=1
    fi
  done
done

run 2 "$make_sample"
run 2 "$make_sample" -x
run 2 "$make_sample" --out.zyp
run 2 "$make_sample" out.zyp more.zyp
run 2 "$zypdump" --resave -x "$sample"
run 2 "$zypdump" --image 15 -x.tga "$sample"
run 2 "$zypdump" --export 5 --q3d "$sample"
run 2 "$zypdump" --export-zyp3d 10 -model.zyp3d "$sample"
run 2 "$zypdump" --export-3ds 10 -model.3ds "$sample"
run 2 "$zypdump" --import-3ds 10 -model.3ds --resave out.zyp "$sample"
run 2 "$zypdump" --bank -x
run 2 "$zypdump" -x

"$zypdump" --help >"$d/in/out.txt"
for status in 0 1 2 3; do
  if ! grep -q "^  $status  " "$d/in/out.txt"; then
    echo "zypdump --help: no exit status $status" >&2
    failed=1
  fi
done

# says TEXT: the last command's standard error holds TEXT as a line of its own.
says() {
  if ! grep -qxF "$1" "$d/in/err.txt"; then
    echo "no message: $1" >&2
    cat "$d/in/err.txt" >&2
    failed=1
  fi
}
run 2 "$zypdump" -x "$sample"
says 'zypdump: unknown option "-x"'
run 2 "$zypdump" --tree --q3dd "$sample"
says 'zypdump: unknown option "--q3dd"'
run 2 "$zypdump" "$sample" --resave
says 'zypdump: --resave needs OUT'
run 2 "$zypdump" --edition Q9 "$sample"
says 'zypdump: --edition needs one of Q3D, QUT, QB, Q4, QP, QC, QS and QGC, not "Q9"'

# After "--" a name that starts with "-" is FILE.
cp "$sample" "$d/in/-x.zyp"
(cd "$d/in" && "$zypdump" -- -x.zyp) >"$d/in/out.txt" 2>"$d/in/err.txt" || failed=1
if ! grep -q '^header types=18 containers=25 ' "$d/in/out.txt" || [ -s "$d/in/err.txt" ]; then
  echo "zypdump -- -x.zyp: not listed" >&2
  failed=1
fi

# A file whose first bytes are not "MOIK" but whose tables read is listed with a note: a note is
# no warning, so the listing ends with 0.
{ printf 'QOIK'; tail -c +5 "$sample"; } >"$d/in/other.zyp"
run 0 "$zypdump" "$d/in/other.zyp"
says '"other.zyp" begins with 51 4F 49 4B ("QOIK") where a container file has "MOIK"; its header and tables read as a container file'"'"'s, so it was opened, and those 4 bytes are kept as they are'

# OUT is written under the name given, and nothing is listed.
status=0
"$zypdump" --resave "$d/in/copy" "$sample" >"$d/in/out.txt" 2>"$d/in/err.txt" || status=$?
if [ "$status" != 0 ] || ! cmp -s "$sample" "$d/in/copy" || [ -e "$d/in/copy.zyp" ] ||
    [ -s "$d/in/out.txt" ] || [ -s "$d/in/err.txt" ]; then
  echo "--resave copy: status $status, not the sample under that name alone" >&2
  failed=1
fi
# A named pipe and a device are no files to replace; nothing is made beside them.
mkfifo "$d/in/pipe"
had_null_zyp=false
[ -e /dev/null.zyp ] && had_null_zyp=true
for out in "$d/in/pipe" /dev/null; do
  status=0
  "$zypdump" --resave "$out" "$sample" >/dev/null 2>"$d/in/err.txt" || status=$?
  kind="a named pipe"
  [ "$out" = /dev/null ] && kind="a device"
  if [ "$status" != 1 ] || { [ -e "$out.zyp" ] && ! { [ "$out" = /dev/null ] && $had_null_zyp; }; } ||
      ! grep -qxF "Cannot write \"$out\": it is $kind, not a file" "$d/in/err.txt"; then
    echo "--resave $out: status $status" >&2
    cat "$d/in/err.txt" >&2
    # What a wrong save made beside the device goes again.
    [ "$out" = /dev/null ] && [ -f /dev/null.zyp ] && ! $had_null_zyp && rm -f /dev/null.zyp
    failed=1
  fi
done
[ -p "$d/in/pipe" ] || failed=1

# A listing or a tree that cannot be written whole (here to a full device) ends with status 1 and
# says so.
if [ -w /dev/full ]; then
  for command in "" --tree; do
    status=0
    # shellcheck disable=SC2086
    "$zypdump" $command "$sample" >/dev/full 2>"$d/in/err.txt" || status=$?
    if [ "$status" != 1 ] || ! grep -qxF "zypdump: standard output could not be written whole" \
        "$d/in/err.txt"; then
      echo "zypdump $command to a full device: status $status" >&2
      cat "$d/in/err.txt" >&2
      failed=1
    fi
  done
fi
exit $failed
