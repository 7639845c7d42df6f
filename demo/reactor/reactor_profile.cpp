/*
 * Builds the reactor's options from a working directory's JSON settings and the template image
 * they name. The selected resolution becomes an index that picks both the region and the template
 * path, and parsing failures are rethrown with the settings file's path in front.
 */
#include "reactor/reactor_profile.h"

#include <fstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "imaging/image_loader.h"
#include "settings/matcher_settings.h"
#include "settings/settings_file.h"

namespace meter_reactor {
namespace {

// The settings hold numbers as text, so a bare JSON number throws a type error here; stoi ignores
// trailing text, reading "12px" as 12.
int region_number(const nlohmann::json& region, const char* member) {
    return std::stoi(region.at(member).get<std::string>());
}

}  // namespace

ReactorOptions read_profile(const std::filesystem::path& working_directory) {
    const auto config_path = working_directory / settings::LAST_CONFIG_FILE;
    std::ifstream file(config_path);
    if (!file) throw std::runtime_error("cannot read " + config_path.string());
    ReactorOptions options;
    try {
        const auto config = nlohmann::json::parse(file);
        const auto index =
            settings::resolution_index(config.at("selected_resolution").get<std::string>());
        const auto& region = config.at("screen_region").at(index);
        options.region = {region_number(region, "x"), region_number(region, "y"),
                          region_number(region, "width"), region_number(region, "height")};
        options.threshold = std::stod(config.at("threshold").get<std::string>());
        // An absolute template path replaces the working directory when joined.
        const auto template_path =
            working_directory / config.at("template_path").at(index).get<std::string>();
        auto image = imaging::cv2_imread(template_path);
        // A runtime_error matches neither handler below, so this message reaches the caller
        // unchanged.
        if (!image) throw std::runtime_error("cannot load the template " + template_path.string());
        options.template_bgr = std::move(*image);
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(config_path.string() + ": " + error.what());
    } catch (const std::logic_error& error) {  // stoi/stod
        // Covers text that is no number (invalid_argument) and values too large (out_of_range).
        throw std::runtime_error(config_path.string() + ": bad number: " + error.what());
    }
    return options;
}

}  // namespace meter_reactor
