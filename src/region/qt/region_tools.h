#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>

#include <opencv2/core.hpp>

#include "platform/screen_grabber.h"
#include "region/region_geometry.h"

class QWidget;

namespace ui {
class MessageDialogs;
}

namespace region {

class RegionBorderWindow;

// The four region texts as the control window holds them.
struct RegionTexts {
    std::string x;
    std::string y;
    std::string width;
    std::string height;
};

// The region tools of the control window: the selection overlay, the border
// around the region, the annotated preview and the run-time check. The window
// owns the region texts and the check box; this component owns the windows.
// GUI thread only.
class RegionTools : public QObject {
    Q_OBJECT
  public:
    using GrabberFactory = std::function<std::unique_ptr<platform::ScreenGrabber>()>;
    using MonitorSource = std::function<std::vector<DesktopRect>()>;

    RegionTools(QWidget* owner, std::shared_ptr<ui::MessageDialogs> dialogs,
                GrabberFactory open_grabber, MonitorSource monitors);
    ~RegionTools() override;

    // Opens the overlay; an accepted rectangle goes to `on_selected`, and the
    // plain grab of it is shown in "Region Preview".
    void open_selector(std::function<void(int x, int y, int width, int height)> on_selected);

    // Replaces any border by one around the region. Returns false after an
    // error dialog when the texts do not make a region. `on_close_request`
    // runs when the window system asks the border to close.
    bool show_region_border(const RegionTexts& texts, std::function<void()> on_close_request);
    void hide_region_border();
    bool border_shown() const;
    RegionBorderWindow* border() const;

    // The annotated grab in "Region Preview", then the information dialog.
    void preview_region(const RegionTexts& texts);

    // Whether the texts make a region with positive size; an error dialog
    // "输入错误" otherwise.
    std::optional<DesktopRect> apply_region(const RegionTexts& texts);

    static constexpr const char* PREVIEW_WINDOW = "Region Preview";

  private:
    // From the frozen desktop grab when it covers the rectangle, else a new grab.
    void show_plain_preview(const DesktopRect& rect, const cv::Mat& frozen,
                            const DesktopRect& frozen_bounds);

    QWidget* owner_;
    std::shared_ptr<ui::MessageDialogs> dialogs_;
    GrabberFactory open_grabber_;
    MonitorSource monitors_;
    QPointer<RegionBorderWindow> border_;
    // The plain preview's picture of the last accepted selection, for the
    // annotated preview that follows it.
    struct SelectionGrab {
        DesktopRect rect;
        cv::Mat image;
    };
    std::optional<SelectionGrab> selection_grab_;
};

}  // namespace region
