// The three readers of last_config.json on arbitrary file bytes: the merge that
// builds the record for writing, the start-up restore and the resolution
// switch's reading (with the template it names decoded).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>

#include "fuzz_scratch.h"
#include "imaging/image_loader.h"
#include "settings/configured_template_path.h"
#include "settings/matcher_settings.h"
#include "settings/settings_file.h"
#include "settings/settings_operations.h"
#include "support/recording_console.h"

namespace {

constexpr std::size_t RECORD_MEMBER_COUNT = 30;
// The three resolutions and one text that is none of them.
constexpr std::array<const char*, 4> RESOLUTIONS = {"1k", "2k", "4k", "8k"};

// Takes every restored value and forgets it.
class DiscardingTarget : public settings::RestoreTarget {
  public:
    void restore(const settings::SettingsKey& key, const settings::SettingsState&) override {
        fuzz::check(key.kind == settings::ValueKind::Text || key.kind == settings::ValueKind::Flag);
    }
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

    const settings::ResolutionSettings read = settings::read_resolution_settings(file, resolution);
    // Reading stops at the first bad region entry, so the texts read form a prefix.
    bool gap = false;
    for (const auto& text : read.region) {
        fuzz::check(!(gap && text));
        gap = gap || !text;
    }
    fuzz::check(read.region_read() || read.error || !read.region[0]);
    if (read.template_path) {
        const auto image = imaging::cv2_imread(settings::path_from_utf8(*read.template_path));
        fuzz::check(!image || (image->type() == CV_8UC3 && !image->empty()));
    }

    DiscardingTarget restore_target;
    test_support::RecordingConsole console;
    const settings::RestoreResult restored =
        settings::load_last_config(file, restore_target, console);
    // Each key is restored on its own: one line for a file that does not read,
    // else at most one per key of the record, and each skipped key is named.
    fuzz::check(console.lines().size() <= RECORD_MEMBER_COUNT);
    fuzz::check(!restored.file_error || console.lines().size() == 1);
    fuzz::check(restored.skipped_keys.size() <= console.lines().size());
    return 0;
}
