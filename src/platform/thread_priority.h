#pragma once

namespace platform {

// What a thread does, which sets how urgently the system schedules it.
//   FramePath: capture, matching and the result thread (which may send the
//     keys): above normal; on Windows in the multimedia class scheduler's
//     "Games" task where the system offers it, else THREAD_PRIORITY_ABOVE_NORMAL.
//   KeyHook: the low-level hook's thread: THREAD_PRIORITY_TIME_CRITICAL, since
//     every key event of the system waits for its callback.
//   Interface: the GUI thread: normal (left as it is).
// On Linux an unprivileged process cannot raise a thread above normal; the
// call does nothing there.
enum class ThreadRole { FramePath, KeyHook, Interface };

// Applies the role to the calling thread; failures are ignored (the thread
// simply keeps the priority it had). Undone when the thread ends.
void set_current_thread_role(ThreadRole role);

}  // namespace platform
