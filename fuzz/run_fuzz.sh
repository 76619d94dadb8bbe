#!/bin/sh
# Runs every fuzz target of a fuzz build for its share of the time, from the seeds its replay
# driver writes and the corpus earlier runs left, and ends with a line per target: executions,
# corpus, and the inputs that crashed, ran out of time or out of memory (kept in FINDINGS). libFuzzer
# runs in fork mode, so that a finding does not end the target's time.
#   run_fuzz.sh FUZZ_BUILD_DIR SECONDS RSS_LIMIT_MB
# Ends with 1 when any target has findings.
set -u
build=$1
seconds=$2
rss=$3
list=$build/fuzz/targets.txt
findings=$build/findings
logs=$build/logs
mkdir -p "$findings" "$logs"
count=$(wc -l <"$list")
share=$((seconds / count))
[ "$share" -gt 0 ] || share=1

while read -r name maxlen timeout; do
  corpus=$build/corpus/$name
  mkdir -p "$corpus"
  "$build/fuzz/${name}_replay" --write-seeds "$corpus" || exit 1
  echo "== $name: $share s, inputs up to $maxlen bytes, $timeout s each"
  "$build/fuzz/${name}_fuzz" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -print_funcs=0 -max_total_time="$share" -timeout="$timeout" -rss_limit_mb="$rss" \
    -max_len="$maxlen" -artifact_prefix="$findings/$name-" "$corpus" >"$logs/$name.log" 2>&1
done <"$list"

status=0
printf '%-12s %12s %8s %s\n' target executions corpus "findings (crash, timeout, oom)"
while read -r name maxlen timeout; do
  stats=$(grep -E '^#[0-9]+: ' "$logs/$name.log" | tail -n 1)
  runs=$(echo "$stats" | sed -E 's/^#([0-9]+):.*/\1/')
  corpus=$(echo "$stats" | sed -E 's/.* corp: ([0-9]+).*/\1/')
  found=$(ls "$findings" | grep -c "^$name-")
  kinds=$(for k in crash timeout oom leak slow-unit; do
    n=$(ls "$findings" | grep -c "^$name-$k-")
    [ "$n" = 0 ] || printf '%s %s, ' "$n" "$k"
  done)
  printf '%-12s %12s %8s %s\n' "$name" "${runs:-?}" "${corpus:-?}" "$found${kinds:+ (${kinds%, })}"
  [ "$found" = 0 ] || status=1
done <"$list"
exit $status
