#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/precise_wait.h"

namespace platform {

// The Linux wake-up: a condition for the timed waits, and an eventfd that
// becomes readable when set, for waits that also watch other descriptors
// (the X connection of the screen-change watch).
struct WakeEvent::Impl {
    Impl();
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    mutable std::mutex mutex;
    std::condition_variable changed;
    bool set = false;
    int readable_fd = -1;  // stays readable once set (never read)
};

}  // namespace platform
