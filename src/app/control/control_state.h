#pragma once

#include <array>
#include <cstddef>

#include "settings/settings_state.h"
#include "ui/text_variable.h"

namespace app {

// The values the control window keeps for all its features, without its
// widgets: the settings record and the two live texts the entries edit. What
// one feature alone needs lives in that feature (the templates in
// TemplateControl, the chosen template's threshold in ThresholdControl).
// GUI thread only.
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
};

}  // namespace app
