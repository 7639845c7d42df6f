#include "common/time_stamp.h"

#include <chrono>
#include <ctime>

#include "platform/local_time.h"

namespace common {

std::string local_time_stamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    const std::tm local = platform::local_time(now);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

}  // namespace common
