#!/usr/bin/env bash
# Runs a Windows test program inside a fresh copy of the players' folder (the
# zip unpacked), so that it loads the very DLLs and plugins the zip ships, in
# the Wine session of the test run.
#   run_in_package.sh <session-dir> <zip> <folder> <program.exe> [arguments...]
set -euo pipefail
session=$1 zip=$2 folder=$3 program=$4
shift 4
[ -f "$zip" ] || { echo "$zip is missing: run scripts/package-windows after the build"; exit 1; }
rm -rf "$folder"
mkdir -p "$folder"
(cd "$folder" && cmake -E tar xf "$zip")
cp "$program" "$folder/"
cd "$folder"
exec "$(dirname "$0")/../platform/win32/wine_session.sh" run "$session" "$(basename "$program")" "$@"
