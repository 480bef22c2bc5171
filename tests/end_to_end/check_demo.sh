#!/usr/bin/env bash
# Reads the output of "./run demo" and compares it with the README, which shows it.
set -euo pipefail

# How many samples fit into a second varies, and with it the last digit of their average.
steady() {
    tr -d '\r' | sed -n '/^Modules$/,/^Forward /p' |
        sed -E 's/\([1-9][0-9]* samples\)/(some samples)/; s/(19\.9[0-9]|20\.0[0-9])$/about 20/'
}

expected=$(steady <"$(dirname "$0")/../../README.md")
[[ -n $expected ]]
diff <(echo "$expected") <(steady)
echo "The demo prints what the README shows."
