/*
 * Maps thread roles to Windows priorities and applies them to the calling thread. UrgentSection
 * lifts a thread to the Capture priority for its lifetime and then puts the old one back, so it
 * must be destroyed on the thread that created it.
 */
#include "platform/thread_priority.h"

#include <windows.h>

namespace platform {
namespace {

int priority_of(ThreadRole role) {
    switch (role) {
        case ThreadRole::Capture:
            return THREAD_PRIORITY_HIGHEST;
        case ThreadRole::Matching:
            return THREAD_PRIORITY_ABOVE_NORMAL;
        case ThreadRole::KeyHook:
            return THREAD_PRIORITY_TIME_CRITICAL;
        case ThreadRole::Reporting:
        case ThreadRole::Interface:
            break;
    }
    return THREAD_PRIORITY_NORMAL;
}

}  // namespace

void set_current_thread_role(ThreadRole role) {
    SetThreadPriority(GetCurrentThread(), priority_of(role));
}

UrgentSection::UrgentSection() : previous_priority_(GetThreadPriority(GetCurrentThread())) {
    // A thread already at or above Capture, such as a KeyHook one, is left alone rather than
    // lowered.
    if (previous_priority_ != THREAD_PRIORITY_ERROR_RETURN &&
        previous_priority_ < priority_of(ThreadRole::Capture)) {
        SetThreadPriority(GetCurrentThread(), priority_of(ThreadRole::Capture));
    }
}

UrgentSection::~UrgentSection() {
    if (previous_priority_ != THREAD_PRIORITY_ERROR_RETURN &&
        previous_priority_ < priority_of(ThreadRole::Capture)) {
        SetThreadPriority(GetCurrentThread(), previous_priority_);
    }
}

}  // namespace platform
