#pragma once

#include <string>

namespace common {

// The local time now as "YYYYMMDD-HHMMSS", for the names of backup files.
std::string local_time_stamp();

}  // namespace common
