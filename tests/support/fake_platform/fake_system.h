#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/monitors.h"
#include "platform/system_info.h"

namespace platform::fake {

// Scripted monitor list: returns what the test set, or throws PlatformError
// while a failure is set. Starts with one 1920x1080 primary monitor.
class FakeMonitorEnumerator final : public MonitorEnumerator {
  public:
    std::vector<Monitor> enumerate_monitors() override;

    void set_monitors(std::vector<Monitor> monitors);
    void set_failure(std::optional<std::string> message);

  private:
    std::mutex mutex_;
    std::vector<Monitor> monitors_{{0, 0, 1920, 1080}};
    std::optional<std::string> failure_;
};

// Scripted system information; the fields are read as they are.
class FakeSystemInfo final : public SystemInfo {
  public:
    int logical_processor_count() override { return processors; }
    std::optional<std::string> processor_description() override;
    std::optional<std::string> registry_processor_name() override { return registry_name; }

    int processors = 4;
    std::optional<std::string> description = "Fake Processor";
    std::optional<std::string> registry_name;
    // When set, processor_description() throws PlatformError with this text.
    std::optional<std::string> description_failure;
};

}  // namespace platform::fake
