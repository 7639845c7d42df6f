#!/usr/bin/env bash
# scripts/package-windows against a small stand-in of the Windows build: tiny
# programs and plugins whose imports the test chooses. The zip is made when
# every import is shipped or on the list of Windows's own DLLs, and refused,
# naming the DLL, when a binary imports anything else (such as a DLL that Wine
# ships but stock Windows lacks).
# Usage: package_windows_test.sh REPO_ROOT
set -euo pipefail
repo=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc=x86_64-w64-mingw32-gcc
dlltool=x86_64-w64-mingw32-dlltool

# An import library for a DLL of the given name exporting one function.
import_lib() {  # dll_name function
    printf 'LIBRARY %s\nEXPORTS\n%s\n' "$1" "$2" >"$work/$2.def"
    "$dlltool" -d "$work/$2.def" -l "$work/lib$2.a"
}
import_lib vcruntime140.dll vcrt_probe
import_lib d3dcompiler_47.dll d3dc_probe

cat >"$work/plain.c" <<'C'
#include <windows.h>
int main(void) { return (int)GetTickCount() & 0; }
C
cat >"$work/foreign.c" <<'C'
void vcrt_probe(void);
int main(void) { vcrt_probe(); return 0; }
C
cat >"$work/plugin.c" <<'C'
#include <windows.h>
BOOL WINAPI DllMain(HINSTANCE h, DWORD r, LPVOID p) { (void)h; (void)r; (void)p; return TRUE; }
C
cat >"$work/foreign_plugin.c" <<'C'
#include <windows.h>
void d3dc_probe(void);
__declspec(dllexport) void use_it(void) { d3dc_probe(); }
BOOL WINAPI DllMain(HINSTANCE h, DWORD r, LPVOID p) { (void)h; (void)r; (void)p; return TRUE; }
C
"$cc" -O0 -o "$work/plain.exe" "$work/plain.c"
"$cc" -O0 -o "$work/foreign.exe" "$work/foreign.c" -L"$work" -lvcrt_probe
"$cc" -O0 -shared -o "$work/plugin.dll" "$work/plugin.c"
"$cc" -O0 -shared -o "$work/foreign_plugin.dll" "$work/foreign_plugin.c" -L"$work" -ld3dc_probe

# A build folder as package-windows expects it, with the chosen binaries.
make_build() {  # dir program_exe platform_plugin
    local build=$1
    mkdir -p "$build/windows/build/bin" "$build/winsdk/sdk/qt6/bin" "$build/winsdk/sdk/opencv4/bin" \
        "$build/winsdk/sdk/qt6/plugins/platforms" "$build/winsdk/sdk/qt6/plugins/styles" \
        "$build/winsdk/sdk/qt6/plugins/imageformats"
    cp "$2" "$build/windows/build/bin/meterlock.exe"
    cp "$work/plain.exe" "$build/windows/build/bin/meterlock-scaler.exe"
    cp "$3" "$build/winsdk/sdk/qt6/plugins/platforms/qwindows.dll"
    cp "$work/plugin.dll" "$build/winsdk/sdk/qt6/plugins/styles/qwindowsvistastyle.dll"
    cp "$work/plugin.dll" "$build/winsdk/sdk/qt6/plugins/imageformats/qico.dll"
}

failures=0
check() {  # name expected(made|refused) program plugin refused_dll
    local name=$1 expected=$2 build="$work/$1"
    make_build "$build" "$3" "$4"
    local status=0
    "$repo/scripts/package-windows" "$build" >"$work/$name.out" 2>&1 || status=$?
    local zip="$build/windows/meterlock-win64.zip"
    local ok=1
    if [ "$expected" = made ]; then
        # The listing is read whole: grep -q leaving early would kill unzip
        # with SIGPIPE and, under pipefail, fail a zip that is fine.
        local listing=""
        [ "$status" -eq 0 ] && [ -f "$zip" ] && listing=$(unzip -l "$zip") || ok=0
        grep -q ' meterlock.exe$' <<<"$listing" || ok=0
    else
        [ "$status" -ne 0 ] && [ ! -f "$zip" ] && grep -q "needs $5" "$work/$name.out" || ok=0
    fi
    if [ "$ok" -eq 1 ]; then
        echo "ok: $name"
    else
        echo "FAILED: $name (exit $status)"
        sed 's/^/    /' "$work/$name.out"
        failures=$((failures + 1))
    fi
}

check only_windows_imports made "$work/plain.exe" "$work/plugin.dll"
check program_imports_vcruntime refused "$work/foreign.exe" "$work/plugin.dll" vcruntime140.dll
check plugin_imports_d3dcompiler refused "$work/plain.exe" "$work/foreign_plugin.dll" d3dcompiler_47.dll

echo "$((3 - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
