#!/usr/bin/env bash
# Times `quorble compile` as a whole process on the text of a 64 KB
# realistic object file, tidied and direct, both decoded by `quorble decode`
# beforehand and compiled back onto the file, side by side with `quorble
# decode` of the file itself (the shared machine's pace), and reports the
# median of each and its ratio to the decode; the output goes to standard
# output, which hyperfine discards.
#   tools/bench-compile.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bin/quorble-sample" "$work/O.BENCH" --size 65536
"$build/bin/quorble" decode "$work/O.BENCH" -o "$work/O.TIDIED.txt"
"$build/bin/quorble" decode "$work/O.BENCH" --no-tidy -o "$work/O.DIRECT.txt"

hyperfine --style basic --warmup 5 --min-runs 40 --export-json "$work/times.json" \
  -n "quorble compile (tidied text)" "$build/bin/quorble compile $work/O.TIDIED.txt --reference $work/O.BENCH -o -" \
  -n "quorble compile (direct text)" "$build/bin/quorble compile $work/O.DIRECT.txt --reference $work/O.BENCH -o -" \
  -n "quorble decode (tidied)" "$build/bin/quorble decode $work/O.BENCH"

python3 - "$work/times.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))['results']
decode = results[-1]['median']
print()
for result in results:
    print(f"median  {result['command']:30}: {result['median'] * 1000:7.2f} ms   {result['median'] / decode:5.2f} x the decode")
PY
