/*
 * Makes a missing template image by scaling the one of the reference resolution, once the user
 * agrees. The guards come first: a known resolution other than the reference, both paths set, no
 * file at the target and a source that loads; failing one of them returns nothing without a
 * dialog. Scaling and saving follow only after a yes, and an exception there is shown as an error.
 */
#include "app/scaled_template_offer.h"

#include "imaging/game_resolution.h"
#include "imaging/template_files.h"
#include "imaging/template_scaling.h"
#include "settings/configured_template_path.h"
#include "ui/message_dialogs.h"
#include "ui/qt_text.h"

namespace app {
using ui::q;

namespace {

namespace fs = std::filesystem;

}  // namespace

std::optional<QString> offer_template_from_1k(const fs::path& config_file,
                                              const std::string& resolution,
                                              ui::MessageDialogs& dialogs) {
    const auto known = imaging::game_resolution(resolution);
    if (!known || known->id == imaging::REFERENCE_RESOLUTION.id) return std::nullopt;
    std::optional<std::string> target;
    std::optional<std::string> source;
    try {
        target = settings::template_path_for(config_file, resolution);
        source = settings::template_path_for(config_file,
                                             std::string(imaging::REFERENCE_RESOLUTION.name));
    } catch (const std::exception&) {
        return std::nullopt;  // a path entry that is no text: the switch said so
    }
    std::error_code ec;
    // This overload of exists() does not throw; a failed query comes back as false.
    if (!target || !source || target->empty() ||
        fs::exists(settings::path_from_utf8(*target), ec)) {
        return std::nullopt;  // only a missing file is made, never one replaced
    }
    const imaging::TemplateLoad loaded = imaging::load_template(settings::path_from_utf8(*source));
    // The load result is a variant, and get_if gives null when it holds something other than an
    // image.
    const cv::Mat* reference = std::get_if<cv::Mat>(&loaded);
    if (!reference) return std::nullopt;  // nothing to make it from
    // Dereferenced below without a test, so it must have a value for each resolution that passes
    // the first guard.
    const auto screen = imaging::resolution_screen(resolution);
    // The call with three strings fills %1 to %3 at once; each number then takes the lowest marker
    // left, so the width must come before the height.
    const QString question =
        QStringLiteral("未找到%1模板: %2\n是否用1K模板 %3 按屏幕比例（1920×1080 → %4×%5）生成？")
            .arg(q(resolution), q(*target), q(*source))
            .arg(screen->width_px)
            .arg(screen->height_px);
    if (!dialogs.ask_yes_no(QStringLiteral("生成模板"), question)) return std::nullopt;
    try {
        const cv::Mat scaled = imaging::scale_for_resolution(*reference, resolution);
        imaging::save_template_file(settings::path_from_utf8(*target), scaled);
        return QStringLiteral("已用1K模板生成%1模板: %2 (%3x%4)")
            .arg(q(resolution), q(*target))
            .arg(scaled.cols)
            .arg(scaled.rows);
    } catch (const std::exception& e) {
        dialogs.show_error(QStringLiteral("错误"), QStringLiteral("生成模板失败: ") + q(e.what()));
        return std::nullopt;
    }
}

}  // namespace app
