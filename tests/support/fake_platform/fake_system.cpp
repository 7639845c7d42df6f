#include "support/fake_platform/fake_system.h"

#include "platform/platform_error.h"

namespace platform::fake {

std::vector<Monitor> FakeMonitorEnumerator::enumerate_monitors() {
    std::lock_guard lock(mutex_);
    if (failure_) throw PlatformError(*failure_);
    return monitors_;
}

void FakeMonitorEnumerator::set_monitors(std::vector<Monitor> monitors) {
    std::lock_guard lock(mutex_);
    monitors_ = std::move(monitors);
}

void FakeMonitorEnumerator::set_failure(std::optional<std::string> message) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(message);
}

std::optional<std::string> FakeSystemInfo::processor_description() {
    if (description_failure) throw PlatformError(*description_failure);
    return description;
}

}  // namespace platform::fake
