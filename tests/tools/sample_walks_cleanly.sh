#!/bin/sh
# usage: sample_walks_cleanly.sh MAKE-SAMPLE ZYPDUMP
# Writes the sample, then for every edition that reads its layouts alike: dumps its class tree
# (which must load cleanly, every byte in a container, and show no "error:" line and must reach the
# model, the clips and the sound) and resaves it (which must give the same bytes). Read as edition
# QP, whose layouts measure one of its records shorter, it leaves bytes after the last container:
# the load says so, naming the file, the resave still gives the same bytes, and the command ends
# with 3 (written, with a warning).
set -eu
make_sample=$1
zypdump=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

"$make_sample" "$dir/demo.zyp" >/dev/null
for edition in Q3D QB Q4; do
  if ! "$zypdump" --edition "$edition" --tree --resave "$dir/again.zyp" "$dir/demo.zyp" \
      >"$dir/tree.txt" 2>"$dir/messages.txt" || [ -s "$dir/messages.txt" ]; then
    cat "$dir/messages.txt" >&2
    echo "$edition: the sample does not load cleanly" >&2
    exit 1
  fi
  if grep -n "error:" "$dir/tree.txt" >&2; then
    echo "$edition: the walk met errors" >&2
    exit 1
  fi
  for node in 'XGeometry::XIndexedTriangleSet' 'XImage \[' '"Spin" (2' 'Frequency = 22050'; do
    if ! grep -q "$node" "$dir/tree.txt"; then
      echo "$edition: no node matching $node in the tree" >&2
      exit 1
    fi
  done
  cmp "$dir/demo.zyp" "$dir/again.zyp"
done

rm -f "$dir/again.zyp"
status=0
"$zypdump" --edition QP --resave "$dir/again.zyp" "$dir/demo.zyp" >"$dir/listing.txt" \
  2>"$dir/messages.txt" || status=$?
kept='[1-9][0-9]* bytes after the last container of "demo.zyp" at offset [0-9]+ were kept as '
kept="${kept}they are; the file may belong to another edition"
if [ "$status" != 3 ] || ! grep -Eqx "$kept" "$dir/messages.txt"; then
  cat "$dir/messages.txt" >&2
  echo "QP: status $status, and no message of the bytes kept after the last container" >&2
  exit 1
fi
cmp "$dir/demo.zyp" "$dir/again.zyp"
# A resave lists nothing: the listing of a large file would bury what the save reports.
if [ -s "$dir/listing.txt" ]; then
  echo "QP: the resave printed a listing" >&2
  exit 1
fi
