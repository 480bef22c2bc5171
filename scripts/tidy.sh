#!/usr/bin/env bash
# Runs clang-tidy over the files named on standard input, with the compile commands of build tree $1.
set -euo pipefail

# clang does not find the cross compiler's C++ library by itself, and has another name for gnu_printf.
library=$(i686-w64-mingw32-g++-posix -print-file-name=include/c++)

xargs --max-procs="$(nproc)" --max-args=1 clang-tidy --quiet -p "$1" \
    --extra-arg=--target=i686-w64-mingw32 --extra-arg=-Dgnu_printf=printf \
    --extra-arg="-isystem$library" --extra-arg="-isystem$library/i686-w64-mingw32" 2>&1 |
    { grep -v ' generated\.$' || true; }
