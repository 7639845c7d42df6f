/*
 * Converts with localtime_r, which fills the caller's own struct, not shared storage.
 */
#include "platform/local_time.h"

namespace platform {

std::tm local_time(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    return local;
}

}  // namespace platform
