#!/usr/bin/env bash
# Compiles each hostile text shape of quorble-hostile at two sizes, the
# second twice the first, and reports the CPU time (user and system, the
# least of three runs) and peak memory of each, with the ratio of the two
# times. A shape whose cost more than about doubles with its text (ratio
# over 2.5), or that takes 1 GiB or more, is marked and makes the script
# fail.
#   tools/bench-hostile.sh BUILD_DIR [BYTES]     BYTES: the smaller size, 4 MiB by default
set -euo pipefail
build=$1
small=${2:-4194304}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

most_ratio=2.5
most_kib=$((1024 * 1024))
failed=0

# "SECONDS KIB" of the cheapest of three runs of compiling the text.
measure() {
  local best="" seconds kib
  for _ in 1 2 3; do
    /usr/bin/time -f "%U %S %M" -o "$work/time" \
      "$build/bin/quorble" compile --fresh "$1" -o "$work/O.OUT" >/dev/null 2>&1 || true
    read -r user system kib < <(grep -v "^Command" "$work/time")
    seconds=$(python3 -c "print(f'{$user + $system:.2f}')")
    if [ -z "$best" ] || python3 -c "import sys; sys.exit(0 if $seconds < ${best% *} else 1)"; then
      best="$seconds $kib"
    fi
  done
  echo "$best"
}

printf "%-22s %12s %12s %12s %12s %7s\n" shape "CPU s (1x)" "MiB (1x)" "CPU s (2x)" "MiB (2x)" ratio
for shape in $("$build/bin/quorble-hostile" --list); do
  "$build/bin/quorble-hostile" "$shape" "$small" >"$work/O.SMALL.txt"
  "$build/bin/quorble-hostile" "$shape" $((2 * small)) >"$work/O.LARGE.txt"
  read -r t1 k1 < <(measure "$work/O.SMALL.txt")
  read -r t2 k2 < <(measure "$work/O.LARGE.txt")
  ratio=$(python3 -c "print(f'{$t2 / max($t1, 0.01):.2f}')")
  mark=""
  if python3 -c "import sys; sys.exit(0 if $ratio > $most_ratio else 1)" || [ "$k2" -ge "$most_kib" ]; then
    mark="  <- over the bound"
    failed=1
  fi
  printf "%-22s %12s %12d %12s %12d %7s%s\n" "$shape" "$t1" $((k1 / 1024)) "$t2" $((k2 / 1024)) "$ratio" "$mark"
done
exit $failed
