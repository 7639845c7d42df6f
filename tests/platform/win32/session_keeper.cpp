// Keeps the Wine desktop of a test session alive between test programs.
// Wine's desktop process ends shortly after its last client, and a program
// that starts while it is ending waits seconds for a new one. This program
// attaches to the desktop, writes the file named by its argument once the
// desktop is there, and then waits for messages until the session stops.
#include <windows.h>

#include <fstream>

int main(int argc, char** argv) {
    GetDesktopWindow();
    if (argc > 1) std::ofstream(argv[1]) << "ready\n";
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    return 0;
}
