#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include <QString>

#include <opencv2/core.hpp>

#include "app/control/template_set_loading.h"
#include "settings/settings_state.h"
#include "ui/text_variable.h"

namespace app {

// The values the control window works with, without its widgets. The settings
// binding writes and reads them, run control publishes them to the detection
// threads. The threshold and the four region texts are watched: every write
// runs the window's watchers. GUI thread only.
struct ControlState {
    ui::TextVariable threshold;
    // The valid threshold text that the settings file holds (restored or last
    // written): what a save writes while the entry holds a value that is out
    // of range or not a number, so that such a value never reaches the file.
    QString saved_threshold;
    std::array<ui::TextVariable, 4> region;  // x, y, width, height
    QString key_interval;
    QString resolution_option;
    QString template_path;
    std::shared_ptr<const cv::Mat> template_image;
    // Why the template file that is there could not be used (empty when it
    // loaded or is missing): the row, the status and the start refusal say it.
    QString template_problem;
    // The resolution's further templates (preferences file) and the first's name.
    LoadedTemplateSet template_set;
    // The template of the set whose threshold the entry, the presets and the
    // tuning window act on (0: the first, whose threshold is `threshold`).
    std::size_t threshold_target = 0;
    // The chosen further template's threshold text while threshold_target > 0;
    // each valid write goes to the preferences file.
    ui::TextVariable further_threshold;
    bool use_multithread = true;
    QString thread_count;
    QString match_method;
    bool auto_update_region = false;
    std::array<settings::KeySlotSettings, settings::KEY_SLOT_COUNT> key_slots;
    // The settings record as the restore left it: a key of the file that the
    // window neither shows nor uses is saved back from here as it was.
    settings::SettingsState kept_settings;
};

}  // namespace app
