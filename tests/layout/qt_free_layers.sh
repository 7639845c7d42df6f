#!/usr/bin/env bash
# Fails when a file of a Qt-free layer includes a Qt header. The engine, the
# platform layer, the matcher and the plain logic below the windows must build
# without Qt, so that the detection threads can never touch a widget and the
# logic stays testable without a GUI. Each subsystem keeps its Qt windows in a
# qt/ folder of its own, which is the only place below app/ and ui/ that may
# include Qt.
#   qt_free_layers.sh SRC_DIR
set -euo pipefail
src=${1:?usage: qt_free_layers.sh SRC_DIR}
layers=(platform matching common imaging settings capture detection keys region)

status=0
for layer in "${layers[@]}"; do
    [ -d "$src/$layer" ] || { echo "missing layer folder: $src/$layer"; status=1; continue; }
    while IFS= read -r -d '' file; do
        if hits=$(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](Q[A-Za-z0-9_]*|Qt[A-Za-z0-9_]*/[^>"]*)[>"]' "$file"); then
            while IFS= read -r hit; do
                echo "${file#"$src"/}:$hit"
            done <<<"$hits"
            status=1
        fi
    done < <(find "$src/$layer" -path '*/qt' -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
done
if [ $status -ne 0 ]; then
    echo "Qt headers in a Qt-free layer (move the file to a qt/ folder, ui/ or app/)"
fi
exit $status
