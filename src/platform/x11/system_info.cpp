#include "platform/system_info.h"

#include <fstream>
#include <string_view>
#include <thread>

namespace platform {
namespace {

constexpr std::string_view CPUINFO_PATH = "/proc/cpuinfo";
constexpr std::string_view MODEL_NAME_KEY = "model name";

class LinuxSystemInfo final : public SystemInfo {
  public:
    int logical_processor_count() override {
        const unsigned count = std::thread::hardware_concurrency();
        return count == 0 ? 1 : static_cast<int>(count);
    }

    std::optional<std::string> processor_description() override {
        std::ifstream cpuinfo{std::string(CPUINFO_PATH)};
        std::string line;
        while (std::getline(cpuinfo, line)) {
            // "model name\t: Intel(R) ..."
            if (!line.starts_with(MODEL_NAME_KEY)) continue;
            const auto colon = line.find(':');
            if (colon == std::string::npos) continue;
            auto value = line.substr(colon + 1);
            if (!value.empty() && value.front() == ' ') value.erase(0, 1);
            return value;
        }
        return std::nullopt;
    }

    std::optional<std::string> registry_processor_name() override { return std::nullopt; }
};

}  // namespace

std::unique_ptr<SystemInfo> open_system_info() {
    return std::make_unique<LinuxSystemInfo>();
}

}  // namespace platform
