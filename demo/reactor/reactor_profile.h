#pragma once

#include <filesystem>

#include "reactor/mini_reactor.h"

namespace meter_reactor {

// Reads what meterlock itself would read from a working directory: the
// selected resolution, its template path and region, and the threshold from
// last_config.json, and the template image it names. Throws
// std::runtime_error naming what is missing or unreadable.
ReactorOptions read_profile(const std::filesystem::path& working_directory);

}  // namespace meter_reactor
