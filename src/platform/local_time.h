#pragma once

#include <ctime>

namespace platform {

// `time` broken down in the system's local time zone (thread-safe).
std::tm local_time(std::time_t time);

}  // namespace platform
