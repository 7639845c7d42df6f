#!/usr/bin/env bash
# The layer check itself: a clean tree passes; a Qt include in a Qt-free layer
# fails, in any spelling, while the same include under keys/qt/ or region/qt/
# passes; the engine may not hide Qt in a qt/ folder.
set -euo pipefail
check=$(dirname "$0")/qt_free_layers.sh
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
for layer in platform matching common imaging settings capture detection keys region; do
    mkdir -p "$tree/src/$layer"
    printf '#include <vector>\n#include "common/console.h"\n' >"$tree/src/$layer/plain.h"
done
for layer in keys region; do
    mkdir -p "$tree/src/$layer/qt"
    printf '#include <QWidget>\n' >"$tree/src/$layer/qt/window.h"
done

expect() {  # expect pass|fail DESCRIPTION
    local want=$1 what=$2 got=pass
    "$check" "$tree/src" >/dev/null || got=fail
    if [ "$got" != "$want" ]; then
        echo "FAIL: $what: expected $want, got $got"
        exit 1
    fi
    echo "ok: $what"
}

expect pass "Qt only under qt/"
for include in '#include <QString>' '#  include <QtCore/QObject>' '#include "QTimer"' ' #include <QtWidgets>'; do
    cp "$tree/src/detection/plain.h" "$tree/keep.h"
    printf '%s\n' "$include" >>"$tree/src/detection/plain.h"
    expect fail "$include in detection/"
    mv "$tree/keep.h" "$tree/src/detection/plain.h"
done
printf '#include <QString>\n' >"$tree/src/keys/deep.cpp"
expect fail "Qt in a .cpp of keys/"
rm "$tree/src/keys/deep.cpp"
mkdir -p "$tree/src/detection/qt"
printf '#include <QWidget>\n' >"$tree/src/detection/qt/view.h"
expect fail "Qt in a qt/ folder of detection/"
