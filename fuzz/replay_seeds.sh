#!/bin/sh
# Writes a fuzz target's seeds and replays them through it. With a second argument, make-sample,
# its sample file joins the seeds.
#   replay_seeds.sh TARGET_replay [make-sample]
set -e
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
"$1" --write-seeds "$d"
if [ -n "$2" ]; then "$2" "$d/sample.zyp" >/dev/null; fi
"$1" "$d"
