/*
 * Names the last configuration file and brings the shared file helpers into this namespace.
 */
#pragma once

#include "common/atomic_file.h"

namespace settings {

inline constexpr const char* LAST_CONFIG_FILE = "last_config.json";

using common::read_file_if_exists;
using common::remove_stale_temporaries;
using common::write_file_atomically;

}  // namespace settings
