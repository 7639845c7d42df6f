/*
 * Carries out the region actions of the control window, reading the screen through a grabber
 * factory that is called again for each new grab. An accepted selection comes in through the
 * overlay's signal to show_plain_preview, which keeps its picture in selection_grab_. The next
 * preview_region with readable texts takes that picture out and uses it if the rectangle is the
 * same, else it grabs the screen. Errors in the actions on typed texts end in a dialog; those
 * around a selection go to the console or lead to a fallback.
 */
#include "region/qt/region_tools.h"

#include <utility>

#include <QString>
#include <QStringList>
#include <QWidget>

#include "common/console.h"
#include "imaging/image_loader.h"
#include "region/qt/region_border.h"
#include "region/qt/region_selector.h"
#include "region/region_annotation.h"
#include "region/region_grab.h"
#include "ui/captioned_image.h"
#include "ui/image_windows.h"
#include "ui/mat_image.h"
#include "ui/message_dialogs.h"
#include "ui/qt_text.h"

namespace region {
using ui::q;

namespace {

constexpr int PLAIN_PREVIEW_MAX_WIDTH_PX = 400;

ParsedRegion parse(const RegionTexts& t) {
    return parse_region_texts(t.x, t.y, t.width, t.height);
}

}  // namespace

RegionTools::RegionTools(QWidget* owner, std::shared_ptr<ui::MessageDialogs> dialogs,
                         GrabberFactory open_grabber, MonitorSource monitors)
    : QObject(owner),
      owner_(owner),
      dialogs_(std::move(dialogs)),
      open_grabber_(std::move(open_grabber)),
      monitors_(std::move(monitors)) {}

// The border is created without a Qt parent, so destroying this object would not take it down by
// itself.
RegionTools::~RegionTools() {
    hide_region_border();
}

void RegionTools::open_selector(std::function<void(int, int, int, int)> on_selected) {
    std::vector<DesktopRect> monitors;
    try {
        monitors = monitors_();
    } catch (const std::exception&) {
        // The overlay then covers the toolkit's screen at (0, 0).
    }
    // The desktop as it is before the overlay opens: shown dimmed under the
    // selection, and cut for the plain preview.
    auto frozen = std::make_shared<cv::Mat>();
    // Without bounds, or when the grab throws, the Mat stays empty. Selecting still works, and
    // show_plain_preview then makes a new grab.
    if (const auto bounds = bounds_of(monitors)) {
        try {
            *frozen = grab_bgr(*open_grabber_(), *bounds);
        } catch (const std::exception& e) {
            common::stdout_console().print_line(std::string("桌面截图失败: ") + e.what());
        }
    }
    QImage frozen_image;
    try {
        // A null image after a failed conversion makes the selector use its translucent black
        // window; the Mat itself can still be cut for the preview.
        frozen_image = ui::to_qimage(*frozen);
    } catch (const std::exception&) {
        frozen_image = QImage();
    }
    // No owner is needed: the selector deletes itself on close.
    auto* selector = new RegionSelector(std::move(on_selected), monitors, frozen_image);
    const DesktopRect overlay = selector->overlay_bounds();
    // The selector emits this after on_selected has run and before it closes, so the pointer is
    // still valid here. The captured shared_ptr keeps the desktop grab alive as long as the
    // connection.
    connect(selector, &RegionSelector::selection_accepted, this,
            [this, selector, frozen, overlay](DesktopRect rect) {
                // The overlay would darken a new grab: take it away first.
                selector->hide();
                show_plain_preview(rect, *frozen, overlay);
            });
}

void RegionTools::show_plain_preview(const DesktopRect& rect, const cv::Mat& frozen,
                                     const DesktopRect& frozen_bounds) {
    try {
        // Desktop to image coordinates: with bounds starting at x = -1920, a rectangle at x = 100
        // begins at image column 2020.
        const cv::Rect inside(rect.x - frozen_bounds.x, rect.y - frozen_bounds.y, rect.width,
                              rect.height);
        // The intersection equals the rectangle only if no part of it lies outside the grab;
        // cutting a cv::Mat past its edges throws.
        const bool from_frozen =
            !frozen.empty() && (inside & cv::Rect(0, 0, frozen.cols, frozen.rows)) == inside;
        // A cut shares its pixels with the source, so without the clone the kept picture would
        // hold the whole desktop grab in memory.
        const cv::Mat grab =
            from_frozen ? frozen(inside).clone() : grab_bgr(*open_grabber_(), rect);
        // Stored at full size; only the displayed copy is limited in width.
        selection_grab_ = SelectionGrab{rect, grab};
        ui::show_image(QString::fromLatin1(PREVIEW_WINDOW),
                       imaging::resize_display(grab, PLAIN_PREVIEW_MAX_WIDTH_PX));
    } catch (const std::exception& e) {
        common::stdout_console().print_line(std::string("预览区域截图错误: ") + e.what());
    }
}

bool RegionTools::show_region_border(const RegionTexts& texts,
                                     std::function<void()> on_close_request) {
    // The old border goes before the texts are checked, so after an error none is shown.
    hide_region_border();
    const ParsedRegion parsed = parse(texts);
    if (!parsed.rect) {
        dialogs_->show_error(QStringLiteral("错误"), QStringLiteral("请输入有效的区域数值"));
        return false;
    }
    try {
        if (parsed.rect->width <= 0 || parsed.rect->height <= 0) {
            // Thrown to reach the catch below, which shows the message in its dialog.
            throw std::runtime_error("宽度和高度必须大于0");
        }
        border_ = new RegionBorderWindow(*parsed.rect, std::move(on_close_request), owner_);
        return true;
    } catch (const std::exception& e) {
        dialogs_->show_error(QStringLiteral("错误"),
                             QStringLiteral("显示区域边框时发生错误: ") + q(e.what()));
        return false;
    }
}

void RegionTools::hide_region_border() {
    if (border_) {
        RegionBorderWindow* border = border_;
        // Cleared first, so border_shown() is false from here on. The deletion is deferred because
        // this may run from the border's own closeEvent, through the close callback, which must
        // return to a live object.
        border_ = nullptr;
        border->hide();
        border->deleteLater();
    }
}

bool RegionTools::border_shown() const {
    // The QPointer turns null by itself when the border is deleted elsewhere, for example together
    // with the owner window.
    return !border_.isNull();
}

RegionBorderWindow* RegionTools::border() const {
    return border_;
}

void RegionTools::preview_region(const RegionTexts& texts) {
    const ParsedRegion parsed = parse(texts);
    if (!parsed.rect) {
        dialogs_->show_error(QStringLiteral("错误"), QStringLiteral("请输入有效的区域数值"));
        return;
    }
    const DesktopRect& rect = *parsed.rect;
    // Right after a selection the control window is back and may lie over the
    // region: the desktop as the user selected it is the better picture.
    std::optional<SelectionGrab> kept = std::exchange(selection_grab_, std::nullopt);
    try {
        // The kept picture serves one preview: selection_grab_ is already empty here, so a second
        // preview of the same rectangle shows the current screen.
        const cv::Mat grab =
            kept && kept->rect == rect ? kept->image : grab_bgr(*open_grabber_(), rect);
        const cv::Mat framed = annotate_region_preview(grab, rect);
        QStringList notes;
        for (const std::string& line : region_preview_notes(rect)) notes << q(line);
        // The notes in Qt's fonts below the picture: readable Chinese, and
        // the picture stays whole however small the region is.
        const QImage shown = ui::captioned_image(ui::to_qimage(framed), notes);
        const QString window = QString::fromLatin1(PREVIEW_WINDOW);
        ui::show_image(window, shown);
        ui::make_window_topmost(window);
        ui::resize_window(window, shown.width(), shown.height());
    } catch (const std::exception& e) {
        dialogs_->show_error(QStringLiteral("错误"),
                             QStringLiteral("预览区域时发生错误: ") + q(e.what()));
        return;
    }
    // Reached only after the picture is up; every failure above has returned.
    dialogs_->show_information(QStringLiteral("区域预览"), q(region_preview_message(rect)));
}

// Only checks and returns the rectangle; storing it is up to the caller. Unlike the border and the
// preview, it shows the parser's own error text.
std::optional<DesktopRect> RegionTools::apply_region(const RegionTexts& texts) {
    const ParsedRegion parsed = parse(texts);
    if (!parsed.rect) {
        dialogs_->show_error(QStringLiteral("输入错误"), q(parsed.error));
        return std::nullopt;
    }
    if (parsed.rect->width <= 0 || parsed.rect->height <= 0) {
        dialogs_->show_error(QStringLiteral("输入错误"), QStringLiteral("宽度和高度必须大于0"));
        return std::nullopt;
    }
    return parsed.rect;
}

}  // namespace region
