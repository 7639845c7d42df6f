// The three readers of last_config.json on arbitrary file bytes: the merge that
// builds the record for writing, the start-up restore and the resolution switch.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>

#include "fuzz_scratch.h"
#include "settings/matcher_settings.h"
#include "settings/settings_file.h"
#include "settings/settings_operations.h"

namespace {

constexpr std::size_t RECORD_MEMBER_COUNT = 30;
// The three resolutions and one text that is none of them.
constexpr std::array<const char*, 4> RESOLUTIONS = {"1k", "2k", "4k", "8k"};

// Takes every restored value and forgets it.
class DiscardingTarget : public settings::SettingsTarget {
  public:
    explicit DiscardingTarget(std::string resolution) : resolution_(std::move(resolution)) {}

    void restore_text(std::string_view key, const std::string& value) override {
        if (key == "selected_resolution") resolution_ = value;
    }
    void restore_flag(std::string_view, bool) override {}
    std::string selected_resolution() const override { return resolution_; }
    void set_template_path(const std::string&) override {}
    void set_template(std::optional<cv::Mat> image, const std::string&) override {
        fuzz::check(!image || (image->type() == CV_8UC3 && !image->empty()));
    }
    void write_region_text(std::string_view, const std::string&) override {}
    void set_status(const std::string&) override {}

  private:
    std::string resolution_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    cv::setNumThreads(0);  // decode on the calling thread only
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz::scratch_folder().write(settings::LAST_CONFIG_FILE, data, size);
    // The selected resolution follows from the input, so that a finding replays.
    const char* resolution = RESOLUTIONS[size % RESOLUTIONS.size()];

    settings::SettingsState state;
    state.selected_resolution = resolution;
    const settings::MatcherSettings record = settings::get_current_config(state, file);
    fuzz::check(record.size() == RECORD_MEMBER_COUNT);
    // Whatever the old file held, the text written back must read again.
    const std::string text = settings::format_settings(record);
    const auto reread = nlohmann::ordered_json::parse(text, nullptr, false);
    fuzz::check(!reread.is_discarded() && reread.size() == RECORD_MEMBER_COUNT);

    DiscardingTarget switch_target(resolution);
    settings::update_resolution(file, switch_target);

    DiscardingTarget restore_target(resolution);
    common::RecordingConsole console;
    settings::load_last_config(file, restore_target, console);
    fuzz::check(console.lines().size() <= 1);
    return 0;
}
