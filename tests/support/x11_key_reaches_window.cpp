// x11_key_reaches_window KEY: maps a focused window on $DISPLAY, taps KEY with
// XTest and exits 0 when the window receives the press (no client grabs it).
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s KEY\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    // Exit code 2 means the check could not run; 1 means the key did not arrive.
    if (!display) return 2;
    const KeySym keysym = XStringToKeysym(argv[1]);
    const KeyCode keycode = XKeysymToKeycode(display, keysym);
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, 0, 0);
    XSelectInput(display, window, KeyPressMask | ExposureMask);
    XMapRaised(display, window);
    // Waits until the server has handled the mapping: focusing a window that is not viewable is a
    // BadMatch error, which ends the program by default.
    XSync(display, False);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    XTestFakeKeyEvent(display, keycode, True, CurrentTime);
    // Without the release the server would keep the key down after this program exits.
    XTestFakeKeyEvent(display, keycode, False, CurrentTime);
    XSync(display, False);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    bool received = false;
    while (!received && std::chrono::steady_clock::now() < limit) {
        // XNextEvent blocks on an empty queue, so it is called just while events are pending; that
        // keeps the three-second limit working.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            received = received || (event.type == KeyPress && event.xkey.keycode == keycode);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    XCloseDisplay(display);
    return received ? 0 : 1;
}
