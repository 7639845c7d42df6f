#pragma once

#include <functional>

#include <QString>

#include "settings/settings_state.h"

namespace app {

// When a change to the settings record reaches the settings file.
enum class SaveTiming {
    // Written at once (a key the player chose is kept even if the program
    // dies right after).
    Now,
    // Written about a second later (a text being typed is written once it
    // reads as the player meant it; every change schedules its own save).
    Soon,
    // Written by the next save (the close, or the next change that saves).
    WithTheNextSave,
};

// What a feature of the control window may do with the settings record, and
// no more: read it, change it (the change is published to the run at once),
// and read and write the status line. The control window implements it;
// a feature holds only this, never the window. GUI thread only.
class RecordAccess {
  public:
    RecordAccess() = default;
    RecordAccess(const RecordAccess&) = delete;
    RecordAccess& operator=(const RecordAccess&) = delete;
    RecordAccess(RecordAccess&&) = delete;
    RecordAccess& operator=(RecordAccess&&) = delete;
    virtual ~RecordAccess() = default;

    virtual const settings::SettingsState& record() const = 0;
    // Makes `change` to the record, publishes it to the run, and saves it
    // as `timing` says.
    virtual void change_record(const std::function<void(settings::SettingsState&)>& change,
                               SaveTiming timing) = 0;
    // Writes the record to the settings file now.
    virtual void save_record() = 0;
    virtual void set_status(const QString& text) = 0;
    // What the status line says now.
    virtual QString status_text() const = 0;
};

}  // namespace app
