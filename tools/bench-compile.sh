#!/usr/bin/env bash
# Times `quorble compile` as a whole process on the text of a 64 KB
# realistic object file, tidied and direct, both decoded by `quorble decode`
# beforehand, and reports the median of each; the compiled file goes to
# standard output, which hyperfine discards.
#   tools/bench-compile.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bin/quorble-sample" "$work/O.BENCH" --size 65536
"$build/bin/quorble" decode "$work/O.BENCH" -o "$work/O.TIDIED.txt"
"$build/bin/quorble" decode "$work/O.BENCH" --no-tidy -o "$work/O.DIRECT.txt"

hyperfine --style basic --warmup 5 --min-runs 40 --export-json "$work/times.json" \
  -n "quorble compile (tidied text)" "$build/bin/quorble compile $work/O.TIDIED.txt -o -" \
  -n "quorble compile (direct text)" "$build/bin/quorble compile $work/O.DIRECT.txt -o -"

python3 - "$work/times.json" "$work/O.TIDIED.txt" "$work/O.DIRECT.txt" <<'PY'
import json, os, sys
results = json.load(open(sys.argv[1]))['results']
print()
for result, text in zip(results, sys.argv[2:]):
    print(f"median  {result['command']}: {result['median'] * 1000:7.2f} ms   ({os.path.getsize(text):,} bytes of text)")
PY
