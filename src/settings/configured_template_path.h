#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "imaging/template_paths.h"

namespace settings {

// The template path that applies to a resolution ("1k", "2k", "4k"): the
// entry of the file's `template_path` array when the array has one for it,
// otherwise the default "model/<resolution>.png" (imaging::template_path_for).
// `paths` is the file's array, or nullptr when the file holds none (or there is
// no file). Nothing for a resolution text that names none of the three. Throws
// std::runtime_error when the entry is not a text.
std::optional<std::string> template_path_for(const nlohmann::ordered_json* paths,
                                             const std::string& resolution);

// The same, read from the settings file (missing or unparsable file: defaults).
std::optional<std::string> template_path_for(const std::filesystem::path& config_file,
                                             const std::string& resolution);

// Path texts are UTF-8 in the settings as everywhere (imaging/template_paths).
using imaging::path_from_utf8;
using imaging::utf8_file_name;

}  // namespace settings
