#pragma once

#include "ui/message_dialogs.h"

namespace ui {

// QMessageBox, modal and centred over the control window (the active window
// where there is none). GUI thread only.
class QtMessageDialogs final : public MessageDialogs {
  public:
    void show_information(const QString& title, const QString& text) override;
    void show_error(const QString& title, const QString& text) override;
    bool ask_yes_no(const QString& title, const QString& text) override;
    std::optional<QString> ask_text(const QString& title, const QString& label,
                                    const QString& initial) override;
};

}  // namespace ui
