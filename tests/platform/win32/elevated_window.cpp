// A window in front, from a process that asks to run as administrator (its
// manifest: requireAdministrator), as a game started elevated would be. Writes
// the file named by its argument once its window is the foreground window, then
// keeps it there until it is ended.
#include <windows.h>

#include <fstream>

int main(int argc, char** argv) {
    const HWND window =
        CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"elevated game", WS_POPUP | WS_VISIBLE, 100, 100,
                        200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    bool reported = false;
    for (;;) {
        if (GetForegroundWindow() != window) SetForegroundWindow(window);
        if (!reported && GetForegroundWindow() == window && argc > 1) {
            std::ofstream(argv[1]) << "front\n";
            reported = true;
        }
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) DispatchMessageW(&message);
        Sleep(20);
    }
}
