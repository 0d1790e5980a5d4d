#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a while each.
#   tools/run-fuzzers.sh BUILD_DIR SECONDS [TARGET...]
# New interesting inputs collect in BUILD_DIR/corpus/NAME; the committed seeds
# in fuzz/corpus/NAME are read but not changed. Crashes are written to
# fuzz/findings/NAME/: add each one to fuzz/corpus/NAME once it is fixed.
# compile-onto reads the object files of fuzz/corpus/decompile.
#
# The status is 1 when a target cannot run, or has findings. With
# FUZZ_FINDINGS=report, findings are listed and leave the status as it is:
# what a short random run finds differs from run to run, so CI reports it
# rather than failing on it, and the findings kept in the corpus fail the
# replay tests every time.
set -uo pipefail
build=$1
seconds=$2
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for binary in "$build"/bin/*-fuzzer; do
    name=$(basename "$binary")
    targets+=("${name%-fuzzer}")
  done
fi

status=0
for name in "${targets[@]}"; do
  work="$build/corpus/$name"
  findings="$root/fuzz/findings/$name"
  mkdir -p "$work" "$findings"
  options=()
  # The tidy target skips inputs past its limit; none are made.
  [ "$name" = tidy ] && options+=(-max_len=2049)
  # A target whose inputs are another's reads that one's seeds.
  seeds=$name
  [ "$name" = compile-onto ] && seeds=decompile
  echo "== $name: ${seconds}s"
  "$build/bin/$name-fuzzer" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$findings/" "$work" "$root/fuzz/corpus/$seeds" 2>&1 |
    grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+==ERROR|SUMMARY|.*invariant failed|INFO: seed corpus)'
  ran=${PIPESTATUS[0]}
  if compgen -G "$findings/*" >/dev/null; then
    echo "!! $name: findings in $findings"
    [ "${FUZZ_FINDINGS:-fail}" = report ] || status=1
  elif [ "$ran" -ne 0 ]; then
    echo "!! $name: the target did not run (status $ran)"
    status=1
  fi
done
exit $status
