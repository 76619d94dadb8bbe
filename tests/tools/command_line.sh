#!/bin/sh
# usage: command_line.sh MAKE-SAMPLE ZYPDUMP
# Both tools print their usage on --help and -h to standard output and end with 0. An argument
# that starts with "-" where a file name is due is refused with status 2. Neither writes a file
# then: every command runs in an empty folder, which must stay empty.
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
exit $failed
