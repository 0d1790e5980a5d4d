#!/usr/bin/env bash
# Times whole processes side by side in one run: `quorble decode` (tidied) of
# the largest realistic object file of the addressable size (42,304 bytes, up
# to address 0xFFFF, all of which da65 reads too) against the plain
# disassembly of the same file by da65, and reports the median of each, their
# ratio and peak resident memory.
#   tools/bench-peer.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bin/quorble-sample" "$work/O.BENCH" --size 42304
# Both write their text to standard output, which hyperfine discards.
quorble="$build/bin/quorble decode $work/O.BENCH"
da65="da65 --start-addr 0x5AC0 $work/O.BENCH -o /dev/stdout"

hyperfine --style basic --warmup 5 --min-runs 40 --export-json "$work/times.json" \
  -n "quorble decode (tidy)" "$quorble" -n "da65" "$da65"

median() { python3 -c "import json,sys; r=json.load(open('$work/times.json'))['results'][$1]; print(r['median'])"; }
q=$(median 0)
d=$(median 1)
peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1; }
# shellcheck disable=SC2086
qmem=$(peak $quorble)
# shellcheck disable=SC2086
dmem=$(peak $da65)
python3 - "$q" "$d" "$qmem" "$dmem" <<'PY'
import sys
q, d, qmem, dmem = float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
print()
print(f"median  quorble decode (tidy): {q * 1000:8.2f} ms   peak RSS {qmem / 1024:6.1f} MiB")
print(f"median  da65               : {d * 1000:8.2f} ms   peak RSS {dmem / 1024:6.1f} MiB")
print(f"ratio   quorble / da65     : {q / d:8.2f}")
PY
