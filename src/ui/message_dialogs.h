#pragma once

#include <optional>

#include <QString>

namespace ui {

// Modal information and error dialogs. Windows take this interface rather than
// calling QMessageBox themselves, so that tests can record and answer them.
class MessageDialogs {
  public:
    virtual ~MessageDialogs() = default;

    // Both return once the user has dismissed the dialog.
    virtual void show_information(const QString& title, const QString& text) = 0;
    virtual void show_error(const QString& title, const QString& text) = 0;
    // A question with the answers "是" and "否"; true for "是". Stand-ins that
    // do not answer say no.
    virtual bool ask_yes_no(const QString& /*title*/, const QString& /*text*/) { return false; }
    // A line of text, starting from `initial`; nothing when cancelled. Stand-ins
    // that do not answer cancel.
    virtual std::optional<QString> ask_text(const QString& /*title*/, const QString& /*label*/,
                                            const QString& /*initial*/) {
        return std::nullopt;
    }
};

}  // namespace ui
