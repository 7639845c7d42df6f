#pragma once

namespace platform {

// What a thread does, which sets how urgently the system schedules it. The
// game runs on the same cores: only the short, latency-critical work of ours
// runs above the game's normal threads, and the heavy matching never does.
//   Capture: the thread that waits for and copies the region's picture:
//     THREAD_PRIORITY_HIGHEST.
//   Matching: the matching workers, which may burn a core each, and the
//     single-thread loop, which matches too: THREAD_PRIORITY_ABOVE_NORMAL.
//   Reporting: the thread that hands results to the window: normal.
//   KeyHook: the low-level hook's thread: THREAD_PRIORITY_TIME_CRITICAL,
//     above every other thread of ours, since every key event of the system
//     waits for its callback and Windows drops a hook that answers late.
//   Interface: the GUI thread: normal (left as it is).
// No thread joins the multimedia class scheduler: its tasks run above the
// time-critical level of a normal process, i.e. above the hook thread.
// On Linux an unprivileged process cannot raise a thread above normal; the
// calls do nothing there.
enum class ThreadRole { Capture, Matching, Reporting, KeyHook, Interface };

// Applies the role to the calling thread; failures are ignored (the thread
// simply keeps the priority it had). Undone when the thread ends.
void set_current_thread_role(ThreadRole role);

// While it lives, the calling thread runs at the capture thread's priority:
// a key reaction on a matching worker is as urgent as the capture. Restores
// the thread's priority when it ends.
class UrgentSection {
  public:
    UrgentSection();
    ~UrgentSection();
    UrgentSection(const UrgentSection&) = delete;
    UrgentSection& operator=(const UrgentSection&) = delete;
    UrgentSection(UrgentSection&&) = delete;
    UrgentSection& operator=(UrgentSection&&) = delete;

  private:
    int previous_priority_;
};

}  // namespace platform
