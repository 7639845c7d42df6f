#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>

#include <QObject>
#include <QString>

#include "app/control/record_access.h"
#include "app/template_guidance.h"
#include "region/qt/region_tools.h"
#include "ui/text_variable.h"

class QCheckBox;
class QWidget;

namespace app {

// The detection region of the control window: the four region texts the
// entries edit (written through to the settings record), selecting the region
// on screen, its border and preview, and applying it to a running run.
// GUI thread only.
class RegionController : public QObject {
    Q_OBJECT
  public:
    struct Hooks {
        std::function<bool()> is_running;
        // A template is loaded (the status after a selection names the next step).
        std::function<bool()> has_template;
        // After each write of a region text (the first steps' guidance).
        std::function<void()> region_written;
        // Why the region is not wholly on the desktop; nothing when it is.
        std::function<std::optional<QString>(const region::RegionTexts&)> outside_desktop;
    };

    // `window`: minimised while the player selects, raised after.
    // `show_border`: the "显示区域边框" box.
    RegionController(QWidget* window, std::array<ui::TextVariable, 4>& texts,
                     region::RegionTools& tools, QCheckBox* show_border, RecordAccess& record,
                     Hooks hooks, QObject* parent);

    region::RegionTexts texts() const;
    RegionChoice choice() const;
    // Why a capture cannot use the region (none chosen, not numbers, off the
    // desktop), in the window's words; nothing when it can.
    std::optional<QString> capture_problem() const;

    // "鼠标选择区域": the selector over the desktop, then update_region.
    void select_region();
    void update_region(int x, int y, int width, int height);
    // The region texts changed: keep new windows off the region, apply it to
    // a running run when the settings say so, refresh the border, save soon.
    void validate_and_update();
    void toggle_region_preview();
    void show_region_border();
    void hide_region_border();
    void update_region_preview();
    void on_preview_close();
    void preview_region();
    // Applies the texts to a running run; false (said in a dialog) when unusable.
    bool apply_region();

  private:
    // New windows open off the detection region where there is room.
    void keep_windows_off_region();

    QWidget* window_;
    std::array<ui::TextVariable, 4>& texts_;
    region::RegionTools& tools_;
    QCheckBox* show_border_;
    RecordAccess& record_;
    Hooks hooks_;
};

}  // namespace app
