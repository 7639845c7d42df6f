#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QString>

#include "platform/key_hook.h"

namespace app {

class HotkeyNotice;

// What a click on the start button did.
enum class RunToggle { Started, Stopping, Refused, StartFailed };
struct RunToggleResult {
    RunToggle toggle;
    QString reason;  // Refused, StartFailed: why, in the window's words
};

// The run's global hotkey ("run_hotkey" of the preferences file, F10 by
// default), taken when the window starts and kept for the program's life: a
// press does what a click on the start button would do at that moment, and a
// notice over the game says what happened, since the player is not looking at
// the window.
class RunHotkey final : public QObject {
    Q_OBJECT

  public:
    struct Hooks {
        // The start button's click.
        std::function<RunToggleResult()> click_start;
        // Why the button cannot be clicked now (it is disabled, a dialog of
        // the window is open); nothing when it can.
        std::function<std::optional<QString>()> busy;
    };

    RunHotkey(std::shared_ptr<platform::KeyHook> key_hook, const std::string& key_name,
              const std::string& capture_key_name, Hooks hooks, QObject* parent);
    ~RunHotkey() override;
    RunHotkey(const RunHotkey&) = delete;
    RunHotkey& operator=(const RunHotkey&) = delete;

    // The key as the window writes it ("F10").
    QString key_text() const;
    // Why the key is not in place; empty when it is.
    const QString& problem() const { return problem_; }
    HotkeyNotice& notice() const { return *notice_; }

    // What a press does (GUI thread).
    void press();

  private:
    std::shared_ptr<platform::KeyHook> key_hook_;
    std::string key_name_;
    Hooks hooks_;
    std::optional<platform::HookId> hotkey_;
    QString problem_;
    HotkeyNotice* notice_ = nullptr;  // child of this object
};

}  // namespace app
