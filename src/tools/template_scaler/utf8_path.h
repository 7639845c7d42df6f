#pragma once

#include "imaging/template_paths.h"

namespace template_scaler {

// Paths and UTF-8 text, without loss on any OS (std::string holds UTF-8 here).
using imaging::path_from_utf8;
using imaging::utf8_text;

}  // namespace template_scaler
