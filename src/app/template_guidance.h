#pragma once

#include <QString>

namespace app {

// What a player without a usable template does next, in the window's words:
// select the region, "截取模板", freeze right after the release, pick the frame
// and crop, "保存模板". `hotkey` is the freeze key as shown ("F8").
QString no_template_guidance(const QString& hotkey);

// The second line of the status text while no template is loaded.
QString no_template_status_hint();

// The text of a start refused for want of a template image; `template_path`
// names the file that was looked for.
QString no_template_refusal(const QString& template_path, const QString& hotkey);

}  // namespace app
