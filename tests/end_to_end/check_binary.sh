#!/usr/bin/env bash
# usage: check_binary.sh DLL [EXPORT...]
# The DLL must be stripped 32-bit code, import only Windows' own DLLs, and export exactly the four COM
# functions and the further names given.
set -euo pipefail

dll=$1
shift
headers=$(i686-w64-mingw32-objdump --file-headers --private-headers "$dll")

fail() {
    echo "$dll: $1" >&2
    exit 1
}

grep -q 'file format pei-i386' <<<"$headers" || fail "not PE32 i386"
grep -q 'symbols stripped' <<<"$headers" || fail "not stripped"

foreign=$(sed -n 's/^\tDLL Name: //p' <<<"$headers" |
    grep -viE '^(advapi32|kernel32|msvcrt|ole32|oleaut32|setupapi|user32)\.dll$' || true)
[[ -z $foreign ]] || fail "imports $foreign"

diff <(printf '%s\n' DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer "$@" | sort) \
    <(sed -n '/Name Pointer\] Table/,/^$/s/^\t\[ *[0-9]*\] //p' <<<"$headers" | sort) || fail "wrong exports"
