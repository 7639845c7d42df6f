// The region feature of the control window: selecting it on screen, its
// border and preview, applying it to a run; and the processor line beside it.
#include <QCheckBox>
#include <QLabel>
#include <QTimer>

#include "app/control/control_window.h"
#include "app/control/std_text.h"
#include "app/screen_matcher_gui.h"
#include "app/template_guidance.h"
#include "common/console.h"
#include "common/number_text.h"
#include "region/qt/region_tools.h"
#include "region/region_geometry.h"
#include "ui/desktop_coordinates.h"
#include "ui/window_placement.h"

namespace app {
namespace {

using std_text::to_q;
using std_text::to_std;

constexpr int SELECTOR_DELAY_MS = 200;
constexpr int PREVIEW_DELAY_MS = 500;

}  // namespace

void ScreenMatcherGUI::keep_windows_off_region() {
    const auto read = [this](std::size_t i) {
        return common::parse_whole_number(to_std(state_.region[i].text()));
    };
    const auto x = read(0), y = read(1), width = read(2), height = read(3);
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0) {
        ui::set_keep_clear_region({});
        return;
    }
    ui::set_keep_clear_region(
        ui::desktop_to_qt(QRect(static_cast<int>(*x), static_cast<int>(*y),
                                static_cast<int>(*width), static_cast<int>(*height))));
}

region::RegionTexts ScreenMatcherGUI::region_texts() const {
    return {to_std(state_.region[0].text()), to_std(state_.region[1].text()),
            to_std(state_.region[2].text()), to_std(state_.region[3].text())};
}

void ScreenMatcherGUI::select_region() {
    root_->showMinimized();
    QTimer::singleShot(SELECTOR_DELAY_MS, this, [this] {
        region_tools_->open_selector(
            [this](int x, int y, int width, int height) { update_region(x, y, width, height); });
    });
}

void ScreenMatcherGUI::update_region(int x, int y, int width, int height) {
    const std::array<int, 4> values = {x, y, width, height};
    for (std::size_t i = 0; i < values.size(); ++i) {
        state_.region[i].set_text(QString::number(values[i]));
    }
    common::stdout_console().print_line("更新区域: X=" + to_std(state_.region[0].text()) +
                                        ", Y=" + to_std(state_.region[1].text()) +
                                        ", 宽=" + to_std(state_.region[2].text()) +
                                        ", 高=" + to_std(state_.region[3].text()));
    root_->showNormal();
    root_->raise();
    // Said where the player looks next: the step after the region.
    set_status(region_chosen_status(x, y, width, height, state_.template_image != nullptr));
    show_template_guidance();
    QTimer::singleShot(PREVIEW_DELAY_MS, this, [this] { preview_region(); });
    auto_save_config();
}

void ScreenMatcherGUI::toggle_region_preview() {
    if (widgets_.show_region_preview_check->isChecked()) {
        show_region_border();
    } else {
        hide_region_border();
    }
}

void ScreenMatcherGUI::show_region_border() {
    if (!region_tools_->show_region_border(region_texts(), [this] { on_preview_close(); })) {
        widgets_.show_region_preview_check->setChecked(false);
    }
}

void ScreenMatcherGUI::hide_region_border() {
    region_tools_->hide_region_border();
}

void ScreenMatcherGUI::update_region_preview() {
    if (widgets_.show_region_preview_check->isChecked() && region_tools_->border_shown()) {
        show_region_border();
    }
}

void ScreenMatcherGUI::on_preview_close() {
    widgets_.show_region_preview_check->setChecked(false);
    region_tools_->hide_region_border();
}

void ScreenMatcherGUI::preview_region() {
    region_tools_->preview_region(region_texts());
}

bool ScreenMatcherGUI::apply_region() {
    const auto rect = region_tools_->apply_region(region_texts());
    if (!rect) {
        return false;
    }
    if (is_running()) {
        set_status(QStringLiteral("已更新检测区域: X=%1, Y=%2, 宽=%3, 高=%4")
                       .arg(rect->x)
                       .arg(rect->y)
                       .arg(rect->width)
                       .arg(rect->height));
    }
    return true;
}

void ScreenMatcherGUI::update_cpu_info() {
    try {
        const auto info = services_.open_system_info();
        std::optional<std::string> name;
        try {
            name = info->processor_description();
            constexpr std::size_t MIN_NAME_CHARS = 3;
            if (!name || name->size() < MIN_NAME_CHARS) {
                name = info->registry_processor_name();  // nothing outside Windows
            }
        } catch (const std::exception&) {
            name.reset();
        }
        const std::string line = region::cpu_info_line(name, info->logical_processor_count());
        widgets_.cpu_info_label->setText(to_q(line));
        common::stdout_console().print_line(line);
    } catch (const std::exception& e) {
        const std::string line = std::string("获取CPU信息错误: ") + e.what();
        widgets_.cpu_info_label->setText(to_q(line));
        common::stdout_console().print_line(line);
    }
}

}  // namespace app
