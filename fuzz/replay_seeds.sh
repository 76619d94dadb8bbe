#!/bin/sh
# Writes a fuzz target's seeds and replays them through it.
#   replay_seeds.sh TARGET_replay
set -e
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
"$1" --write-seeds "$d"
"$1" "$d"
