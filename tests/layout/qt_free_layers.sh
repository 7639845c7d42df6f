#!/usr/bin/env bash
# Fails when a file of a Qt-free layer includes a Qt header. The engine, the
# platform layer, the matcher and the plain logic below the windows must build
# without Qt, so that the detection threads can never touch a widget and the
# logic stays testable without a GUI. The key chooser and the region windows
# keep to a qt/ folder of their subsystem, the only place below app/ and ui/
# that may include Qt; the engine (detection/) has none: its Qt side is in
# ui/detection/.
#   qt_free_layers.sh SRC_DIR
set -euo pipefail
src=${1:?usage: qt_free_layers.sh SRC_DIR}
layers=(platform matching common imaging settings capture detection keys region)
with_qt_folder=" keys region "

status=0
for layer in "${layers[@]}"; do
    [ -d "$src/$layer" ] || { echo "missing layer folder: $src/$layer"; status=1; continue; }
    prune=(-false)
    [[ "$with_qt_folder" == *" $layer "* ]] && prune=(-path "$src/$layer/qt")
    while IFS= read -r -d '' file; do
        if hits=$(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](Q[A-Za-z0-9_]*|Qt[A-Za-z0-9_]*/[^>"]*)[>"]' "$file"); then
            while IFS= read -r hit; do
                echo "${file#"$src"/}:$hit"
            done <<<"$hits"
            status=1
        fi
    done < <(find "$src/$layer" "${prune[@]}" -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
done
if [ $status -ne 0 ]; then
    echo "Qt headers in a Qt-free layer (move the Qt part up to ui/ or app/)"
fi
exit $status
