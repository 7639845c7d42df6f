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

// The values the control window works with, without its widgets. GUI thread
// only.
struct ControlState {
    // The settings record: the one home of every value last_config.json
    // keeps. The restore fills it, the widgets show it and write each change
    // to it, the saves write it (ScreenMatcherGUI::settings_state) and run
    // control publishes it to the detection threads (run_settings). A key the
    // window neither shows nor uses stays as the restore left it, so it is
    // saved back as it was.
    // Two values have a live text of their own below, which the entries edit
    // and the window's watchers observe: the region follows its four texts on
    // every write; the threshold here is the valid text the file holds
    // (restored or last written), what a save writes while the entry holds a
    // value out of range or no number, so that such a value never reaches
    // the file.
    settings::SettingsState record;
    ui::TextVariable threshold;
    std::array<ui::TextVariable, 4> region;  // x, y, width, height
    QString template_path;
    std::shared_ptr<const cv::Mat> template_image;
    // Why the template file that is there could not be used (empty when it
    // loaded or is missing): the row, the status and the start refusal say it.
    QString template_problem;
    // The resolution's further templates (preferences file) and the first's name.
    LoadedTemplateSet template_set;
};

}  // namespace app
