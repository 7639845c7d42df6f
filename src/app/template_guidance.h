#pragma once

#include <QString>

namespace app {

// What a player without a usable template does next, in the window's words:
// select the region, "截取模板", freeze right after the release, pick the frame
// and crop, "保存模板". `hotkey` is the freeze key as shown ("F8").
QString no_template_guidance(const QString& hotkey);

// Whether a region was chosen: whether it differs from the whole 1920x1080
// screen at (0, 0) that a fresh start has. A template made from the whole
// screen is slow and reacts to anything, so that region counts as unset.
enum class RegionChoice { Unset, Chosen };
RegionChoice region_choice(const QString& x, const QString& y, const QString& width,
                           const QString& height);

// The second line of the status text while no template is loaded: the next
// step, the region first when none was chosen.
QString no_template_status_hint(RegionChoice region = RegionChoice::Chosen);

// The capture's refusal while no region was chosen.
QString unset_region_capture_refusal();

// The status after a region was chosen; `has_template` says whether the next
// step is the capture.
QString region_chosen_status(int x, int y, int width, int height, bool has_template);

// The text of a start refused for want of a template image; `template_path`
// names the file that was looked for.
QString no_template_refusal(const QString& template_path, const QString& hotkey);

}  // namespace app
