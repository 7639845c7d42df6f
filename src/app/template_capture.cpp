/*
 * Turns the button and hotkey into a cycle of idle, armed and capture window open. Arming starts
 * the frame capture and registers the hotkey; a second press of either ends both and hands the
 * frames to a new TemplateCaptureWindow. That window calls back into save(), which stores the crop
 * through the hooks and tells the window whether to close. The hotkey arrives on another thread
 * and is posted to this object, so the state is changed on its own thread. state_changed is
 * emitted after each change of state so that the buttons can follow.
 */
#include "app/template_capture.h"

#include <QMetaObject>

#include "app/template_capture_window.h"
#include "common/console.h"
#include "imaging/template_files.h"
#include "settings/configured_template_path.h"
#include "settings/preferences.h"
#include "ui/message_dialogs.h"
#include "ui/path_text.h"
#include "ui/qt_text.h"

namespace app {
using ui::q;

namespace {

constexpr double BYTES_PER_MB = 1024.0 * 1024.0;

}  // namespace

TemplateCapture::TemplateCapture(detection::DetectionState& state,
                                 detection::GrabberFactory open_grabber, detection::Clock& clock,
                                 capture::CaptureArm::RunActive run_active,
                                 std::shared_ptr<platform::KeyHook> key_hook,
                                 std::shared_ptr<ui::MessageDialogs> dialogs, Hooks hooks,
                                 QObject* parent)
    : QObject(parent),
      arm_(state, std::move(open_grabber), clock, std::move(run_active)),
      key_hook_(std::move(key_hook)),
      dialogs_(std::move(dialogs)),
      hooks_(std::move(hooks)) {}

TemplateCapture::~TemplateCapture() {
    release_hotkey();  // no hotkey call reaches this object after this
    // The closed handler still runs during this call, so it needs hooks_ and saved_ alive; the
    // state_changed it queues is dropped along with this object.
    if (window_) window_->close();
}

// An open window is checked first, so that no second capture can start while one is being cropped.
void TemplateCapture::toggle() {
    if (window_) {
        window_->raise();
        window_->activateWindow();
        return;
    }
    if (armed()) {
        freeze_and_open();
        return;
    }
    // A capture of a region that cannot be grabbed, or of the whole screen,
    // gives nothing usable: refused with the way on.
    if (const auto problem = hooks_.region_problem ? hooks_.region_problem() : std::nullopt) {
        common::stdout_console().print_line(
            problem->section(QLatin1Char('\n'), 0, 0).toStdString());
        hooks_.set_status(problem->section(QLatin1Char('\n'), 0, 0));
        if (dialogs_) dialogs_->show_error(QStringLiteral("无法截取模板"), *problem);
        return;
    }
    arm_.arm();
    // Set before hotkey_text() is used, which would otherwise show the name of the last arming or
    // the default.
    hotkey_name_ = settings::capture_hotkey(settings::PREFERENCES_FILE);
    QString hotkey_note = QStringLiteral("按%1或点击「冻结画面」").arg(hotkey_text());
    try {
        // Runs on the facility's thread: only a post to this object.
        hotkey_ = key_hook_->add_hotkey(hotkey_name_, [this] {
            // The button may freeze or disarm between the key press and this queued call, hence
            // the second check of armed().
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (armed()) freeze_and_open();
                },
                Qt::QueuedConnection);
        });
    } catch (const std::exception& e) {
        // A hotkey that cannot be registered does not end the capture: hotkey_ stays empty, the
        // arm stays armed and the status points to the button.
        hotkey_note = QStringLiteral("%1热键不可用（").arg(hotkey_text()) + q(e.what()) +
                      QStringLiteral("），请点击「冻结画面」");
    }
    hooks_.set_status(QStringLiteral("模板截取中: ") + hotkey_note +
                      QStringLiteral("冻结最近1.5秒的画面"));
    emit state_changed();
}

QString TemplateCapture::hotkey_text() const {
    return q(hotkey_name_.empty() ? settings::DEFAULT_CAPTURE_HOTKEY : hotkey_name_).toUpper();
}

// Called on each way out of the armed state, so a repeated call must do nothing. The id is dropped
// even when removal throws, and the error is only printed, so disarming and destruction go on.
void TemplateCapture::release_hotkey() {
    if (!hotkey_) return;
    try {
        key_hook_->remove_hook(*hotkey_);
    } catch (const std::exception& e) {
        common::stdout_console().print_line("释放" + hotkey_name_ + "热键时出错: " + e.what());
    }
    hotkey_.reset();
}

void TemplateCapture::disarm() {
    release_hotkey();
    if (!armed()) return;
    arm_.disarm();
    hooks_.set_status(QStringLiteral("已取消模板截取，画面缓存已释放"));
    emit state_changed();
}

void TemplateCapture::freeze_and_open() {
    if (!armed() || window_) return;
    release_hotkey();
    // Size and error are read before freeze() ends the capture they describe.
    const std::size_t bytes = arm_.ring() ? arm_.ring()->bytes() : 0;
    const std::string grab_error = arm_.last_grab_error();
    std::vector<capture::CapturedFrame> frames = arm_.freeze();
    if (frames.empty()) {
        hooks_.set_status(QStringLiteral("没有截取到画面") +
                          (grab_error.empty() ? QString() : QStringLiteral(": ") + q(grab_error)));
        emit state_changed();
        return;
    }
    const double span_s = frames.back().timestamp_s - frames.front().timestamp_s;
    // Adding 0.5 before the cast rounds to the nearest whole number: 52.6 becomes 53.1 and prints
    // as 53.
    common::stdout_console().print_line(
        "模板截取: " + std::to_string(frames.size()) + " 帧, " +
        std::to_string(frames.back().image.cols) + "x" + std::to_string(frames.back().image.rows) +
        ", " + std::to_string(static_cast<int>(bytes / BYTES_PER_MB + 0.5)) + " MB");
    const std::optional<std::string> target = hooks_.target_path();
    // The frames move into the window here, so the lines above must read them first. This path is
    // only for display; save() asks for it again.
    window_ = new TemplateCaptureWindow(std::move(frames), q(target.value_or("")),
                                        [this](const cv::Mat& crop) { return save(crop); });
    if (hooks_.current_template) window_->set_reference_template(hooks_.current_template());
    if (hooks_.apply_threshold) {
        // The suggestion is for the crop: a template added from it starts at
        // it, a replaced first template takes it at once.
        window_->set_threshold_handler([this](const QString& text) {
            if (window_ && window_->save_choice().mode == TemplateSaveMode::Add) {
                // Kept until save() passes it to add_template; it stays empty when no suggestion
                // was applied, which means the first template's threshold.
                added_threshold_ = text;
                hooks_.set_status(QStringLiteral("保存后，添加的模板使用阈值 ") + text);
                return;
            }
            hooks_.apply_threshold(text);
        });
    }
    // Both belong to one window and are reset before it can be used, so a threshold from an
    // earlier capture does not reach this one.
    saved_ = false;
    added_threshold_.clear();
    connect(window_, &TemplateCaptureWindow::closed, this, [this] {
        if (!saved_) hooks_.set_status(QStringLiteral("已关闭截取窗口，未保存模板，画面已释放"));
        // Queued so that listeners run after the window's close event has returned, not inside it.
        QMetaObject::invokeMethod(
            this, [this] { emit state_changed(); }, Qt::QueuedConnection);
    });
    window_->show();
    window_->raise();
    window_->activateWindow();
    hooks_.set_status(QStringLiteral("已冻结%1帧（%2秒）: 选择释放时刻并框选模板")
                          .arg(window_->frame_count())
                          .arg(span_s, 0, 'f', 2));
    emit state_changed();
}

// Returns true to let the window close. On false it stays open with its frames and crop, so the
// user can try again.
bool TemplateCapture::save(const cv::Mat& crop) {
    const std::optional<std::string> target = hooks_.target_path();
    try {
        const TemplateSaveChoice choice = window_ ? window_->save_choice() : TemplateSaveChoice{};
        if (choice.mode == TemplateSaveMode::Add && hooks_.add_template) {
            const QString status = hooks_.add_template(choice.name, crop, added_threshold_);
            // Set before returning, because the window closes on true and its closed handler would
            // otherwise replace the status with "not saved".
            saved_ = true;
            hooks_.set_status(status);
            common::stdout_console().print_line(status.toStdString());
            return true;
        }
        if (!target || target->empty()) {
            // Thrown so that a missing path ends in the same error dialog as a failed write.
            throw std::runtime_error("当前分辨率没有模板路径: " + hooks_.resolution());
        }
        // The file is written before the template is switched: if writing throws, the template in
        // use stays as it was.
        const auto backup = imaging::save_template_file(settings::path_from_utf8(*target), crop);
        hooks_.use_template(*target, crop);
        saved_ = true;
        QString status = QStringLiteral("已保存并加载%1模板: %2 (%3x%4)")
                             .arg(q(hooks_.resolution()), q(*target))
                             .arg(crop.cols)
                             .arg(crop.rows);
        if (backup) status += QStringLiteral("，原文件已备份为 ") + ui::to_qstring(*backup);
        hooks_.set_status(status);
        common::stdout_console().print_line(status.toStdString());
        return true;
    } catch (const std::exception& e) {
        dialogs_->show_error(QStringLiteral("保存失败"),
                             QStringLiteral("保存模板时出错: ") + q(e.what()));
        return false;
    }
}

}  // namespace app
