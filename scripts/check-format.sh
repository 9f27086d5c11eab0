#!/usr/bin/env bash
# Fails when a C++ source file is not as the repository's .clang-format writes it.
# (The NC programs of tests/corpus and tests/ncreader/fixtures are data, whatever their
# extension.)
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' ':!:tests/corpus/*' ':!:tests/ncreader/fixtures/*' |
  xargs -0 clang-format --dry-run -Werror
echo "format: every source file as .clang-format writes it"
