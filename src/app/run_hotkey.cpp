/*
 * Registers a global key with a shared keyboard hook, turns each press into a click on the start
 * button and announces the outcome in a notice. The hook's callback only queues press() to this
 * object's thread, where `busy` is asked before `click_start` is called. A key that cannot be
 * registered leaves its reason in problem_ and on the console, and the object lives on without a
 * hotkey.
 */
#include "app/run_hotkey.h"

#include <exception>
#include <utility>

#include <QMetaObject>

#include "app/hotkey_notice.h"
#include "common/console.h"
#include "ui/qt_text.h"

namespace app {
using ui::q;

RunHotkey::RunHotkey(std::shared_ptr<platform::KeyHook> key_hook, const std::string& key_name,
                     const std::string& capture_key_name, Hooks hooks, QObject* parent)
    : QObject(parent),
      key_hook_(std::move(key_hook)),
      key_name_(key_name),
      hooks_(std::move(hooks)),
      notice_(new HotkeyNotice(this)) {
    if (key_name_ == capture_key_name) {
        // One key cannot both freeze a capture and start a run.
        problem_ = QStringLiteral("与截取模板的热键相同");
    } else if (!key_hook_) {
        problem_ = QStringLiteral("键盘钩子不可用");
    } else {
        try {
            // Runs on the facility's thread: only a post to this object.
            hotkey_ = key_hook_->add_hotkey(key_name_, [this] {
                // With this object as the context, Qt drops a queued call that has not been
                // delivered when the object is destroyed.
                QMetaObject::invokeMethod(
                    this, [this] { press(); }, Qt::QueuedConnection);
            });
        } catch (const std::exception& e) {
            problem_ = q(e.what());
        }
    }
    if (!problem_.isEmpty()) {
        common::stdout_console().print_line(
            ("开关热键 " + key_text() + " 不可用: " + problem_).toStdString());
    }
}

// hotkey_ is set only after add_hotkey() has returned, so a refused key leaves nothing to release.
// The error is caught here because an exception leaving a destructor ends the program.
RunHotkey::~RunHotkey() {
    if (!hotkey_) return;
    try {
        key_hook_->remove_hook(*hotkey_);
    } catch (const std::exception& e) {
        common::stdout_console().print_line("释放" + key_name_ + "热键时出错: " + e.what());
    }
}

QString RunHotkey::key_text() const {
    return q(key_name_).toUpper();
}

void RunHotkey::press() {
    // An unset `busy` counts as not busy; `click_start` is called without such a test and must be
    // set.
    if (const auto busy = hooks_.busy ? hooks_.busy() : std::nullopt) {
        notice_->show_text(*busy, HotkeyNotice::Tone::Refused);
        return;
    }
    const RunToggleResult result = hooks_.click_start();
    // Keeps the reason up to its first newline: "A\nB" is shown as "A".
    const QString first_line = result.reason.section(QLatin1Char('\n'), 0, 0);
    switch (result.toggle) {
        case RunToggle::Started:
            notice_->show_text(QStringLiteral("识别已开启（%1 停止）").arg(key_text()),
                               HotkeyNotice::Tone::Done);
            break;
        case RunToggle::Stopping:
            notice_->show_text(QStringLiteral("识别已停止（%1 开启）").arg(key_text()),
                               HotkeyNotice::Tone::Done);
            break;
        case RunToggle::Refused:
            notice_->show_text(QStringLiteral("无法开启识别: ") + first_line,
                               HotkeyNotice::Tone::Refused);
            break;
        case RunToggle::StartFailed:
            notice_->show_text(QStringLiteral("开启识别失败: ") + first_line,
                               HotkeyNotice::Tone::Refused);
            break;
    }
}

}  // namespace app
