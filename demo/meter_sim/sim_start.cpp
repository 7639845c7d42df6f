/*
 * Settles from the arguments alone whether the program has a meter to run or ends at once with an
 * exit code. decide_start parses, then checks for help, an unsupported scene and template writing
 * in that order, and the first case that applies decides. Options are handed back only when none
 * of them does.
 */
#include "meter_sim/sim_start.h"

#include <filesystem>
#include <stdexcept>

#include <opencv2/imgcodecs.hpp>

#include "meter_sim/meter_picture.h"

namespace meter_sim {
namespace {

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

int write_template(const std::filesystem::path& path, MeterChoice meter, std::ostream& err) {
    // A bare file name has no parent path, and there is then no directory to create.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    // One file holds one kind of meter, so Either falls back to the dunk template.
    const MeterKind kind = meter == MeterChoice::FreeThrow ? MeterKind::FreeThrow : MeterKind::Dunk;
    if (!cv::imwrite(path.string(), render_release_template(kind))) {
        err << "meter-sim: cannot write " << path << '\n';
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

}  // namespace

StartDecision decide_start(const std::vector<std::string>& args, Scenes scenes, std::ostream& out,
                           std::ostream& err) {
    SimOptions options;
    try {
        options = parse_sim_options(args);
    } catch (const std::invalid_argument& error) {
        err << "meter-sim: " << error.what() << '\n' << SIM_USAGE;
        return {std::nullopt, EXIT_USAGE};
    }
    if (options.help) {
        out << SIM_USAGE;
        return {std::nullopt, EXIT_OK};
    }
    // Tested before the template is written, so a court option is refused under DemoOnly even when
    // no window would be opened.
    if (scenes == Scenes::DemoOnly && (options.scene != Scene::Demo || options.no_meter)) {
        err << "meter-sim: the Windows simulator draws the demo scene only\n";
        return {std::nullopt, EXIT_USAGE};
    }
    if (options.template_path) {
        return {std::nullopt, write_template(*options.template_path, options.meter, err)};
    }
    return {options, EXIT_OK};
}

}  // namespace meter_sim
