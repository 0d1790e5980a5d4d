#!/usr/bin/env bash
# Installs, only when missing, the Debian packages that a goal needs:
#   tools/install-deps.sh [build|test|fuzz|bench]
# build (the default) builds and runs the two programs and their manual
# pages; each other goal adds its own tools to those. Safe to run again: it
# does nothing when all are present.
set -euo pipefail

goal=${1:-build}
packages=(
  g++ make cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev fonts-dejavu-core
  scdoc
)
case "$goal" in
  build) ;;
  # The window's tests run on Qt's offscreen platform, or under Xvfb; the
  # install test renders the manual pages.
  test) packages+=(libgtest-dev libgmock-dev xvfb xauth man-db groff-base) ;;
  # clang's sanitizer and fuzzer run-time, whichever version clang is.
  fuzz) packages+=(clang libclang-rt-dev) ;;
  bench) packages+=(libbenchmark-dev hyperfine cc65 time python3) ;;
  *) echo "usage: $0 [build|test|fuzz|bench]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Missing packages (${missing[*]}); run as root or install sudo." >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
