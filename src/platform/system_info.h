#pragma once

#include <memory>
#include <optional>
#include <string>

namespace platform {

class SystemInfo {
  public:
    virtual ~SystemInfo() = default;

    // Logical processors the system reports; at least 1.
    virtual int logical_processor_count() = 0;

    // The processor description the system reports, as it stands (white space
    // untouched), or nothing when it reports none. Linux: "model name" of
    // /proc/cpuinfo; Windows: ProcessorNameString of the first processor.
    virtual std::optional<std::string> processor_description() = 0;

    // Windows only: the registry value "ProcessorNameString" under
    // HKEY_LOCAL_MACHINE\HARDWARE\DESCRIPTION\System\CentralProcessor\0, or
    // nothing when it cannot be read. Always nothing on other systems.
    virtual std::optional<std::string> registry_processor_name() = 0;
};

std::unique_ptr<SystemInfo> open_system_info();

}  // namespace platform
