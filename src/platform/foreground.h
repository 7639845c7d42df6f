#pragma once

namespace platform {

// Whether key events that this program injects reach the foreground window.
// Windows silently drops injected input aimed at a process of a higher
// integrity level (a game run as administrator while this tool is not), with
// no error from SendInput.
enum class ForegroundAccess {
    Reachable,  // same or lower level, no foreground window, or not knowable
                // (the process or its token cannot be opened)
    Elevated,   // the foreground window's process is known to run at a higher level
};

// Asks the system about the current foreground window. Cheap: the foreground
// window's process is opened (and its token read) once per change of the
// foreground window, the answer kept until the next change; any thread.
ForegroundAccess foreground_access();

}  // namespace platform
