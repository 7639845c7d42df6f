#pragma once

#include <functional>
#include <string>
#include <vector>

#include "settings/settings_state.h"

namespace settings {

// What a key of last_config.json holds.
enum class ValueKind {
    Text,           // a string (a number is taken in its JSON text form)
    Flag,           // JSON true or false
    TemplatePaths,  // the list of template paths per resolution
    ScreenRegions,  // the list of regions per resolution
};

// When the restore hands a key's value to the window.
enum class RestoreStep {
    InFileOrder,
    // After every other key: choosing the resolution applies it.
    Last,
};

// One key of last_config.json: its name in the file, what it holds, where its
// value lives in the settings record and which values the restore refuses.
// The lists (template paths, regions) are written by the save at their place
// and checked by the restore, but are not part of the record.
struct SettingsKey {
    std::string json_key;
    ValueKind kind = ValueKind::Text;
    // Text keys: the record's text. Flag keys: the record's flag.
    std::function<std::string&(SettingsState&)> text;
    std::function<const std::string&(const SettingsState&)> text_of;
    std::function<bool&(SettingsState&)> flag;
    std::function<bool(const SettingsState&)> flag_of;
    // Text keys: throws std::runtime_error with the console's reason when the
    // restore must refuse `text` (out of range, unknown); none: any text.
    void (*check)(const std::string& json_key, const std::string& text) = nullptr;
    RestoreStep restore_step = RestoreStep::InFileOrder;
};

// Every key of last_config.json in the file's order. Adding a key to the
// file is a row here and a member of SettingsState: the save writes it, the
// restore reads, checks and hands it on, and the window keeps it.
const std::vector<SettingsKey>& settings_keys();

// The record's keys (no lists) in the order the restore hands them on.
std::vector<const SettingsKey*> restore_order();

}  // namespace settings
