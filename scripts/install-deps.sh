#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need, when missing.
set -euo pipefail
packages=(build-essential cmake qt6-base-dev libgl-dev libgtest-dev libgmock-dev clang-format
          libbenchmark-dev libpcre2-dev xvfb xauth xdotool imagemagick fonts-dejavu-core mawk
          # glyphs of Chinese and Japanese comments
          fonts-wqy-microhei
          # a small window manager: the end-to-end runs check the focus with one too
          openbox
          # printing: PDF text for the tests, the peers of the print benchmark
          poppler-utils enscript paps
          # the install check: the desktop's validators, file types and xdg-open
          desktop-file-utils appstream man-db shared-mime-info xdg-utils
          libfile-mimeinfo-perl libglib2.0-bin)
# "checks": the sanitizer and fuzzing runs of scripts/run-checks.sh need clang's runtimes.
if [ "${1:-}" = checks ]; then
  packages+=(clang libclang-rt-14-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
