/*
 * Builds the table that ties each JSON key to its kind, its place in the settings record and the
 * check on its text. The table is made once, in the order of the file, and handed out by
 * reference. The restore order is derived from it as pointers to the same rows, without the lists
 * and with late keys moved to the end.
 */
#include "settings/settings_keys.h"

#include <stdexcept>

#include "common/number_text.h"
#include "imaging/template_paths.h"
#include "settings/threshold.h"

namespace settings {
namespace {

// Both bounds are inclusive. The message in check_thread_count spells them out as text, so change
// them together.
constexpr long long MIN_THREAD_COUNT = 1;
constexpr long long MAX_THREAD_COUNT = 16;

// The range checks of the numeric texts: a value no run would accept is not
// restored, so the window keeps its default instead.
void check_threshold(const std::string& key, const std::string& text) {
    if (!Threshold::is_valid(text)) {
        throw std::runtime_error(key + " 超出范围 0.1 到 1.0: " + text);
    }
}

// Text that does not parse and negative numbers are refused; zero passes.
void check_key_interval(const std::string& key, const std::string& text) {
    const auto number = common::parse_decimal(text);
    if (!number || *number < 0.0) {
        throw std::runtime_error(key + " 不是非负数: " + text);
    }
}

void check_thread_count(const std::string& key, const std::string& text) {
    const auto number = common::parse_whole_number(text);
    // The empty result is tested first, since the comparisons dereference it. "1" and "16" pass,
    // "0" and "17" throw.
    if (!number || *number < MIN_THREAD_COUNT || *number > MAX_THREAD_COUNT) {
        throw std::runtime_error(key + " 超出范围 1 到 16: " + text);
    }
}

// Accepts just the names that the template path lookup has an index for.
void check_resolution(const std::string& key, const std::string& text) {
    if (!imaging::template_path_index(text)) {
        throw std::runtime_error(key + " 不是已知的分辨率: " + text);
    }
}

// `field` is a generic lambda from the record to the value's place, e.g.
// [](auto& s) -> auto& { return s.threshold; }.
template <typename Field>
SettingsKey text_key(std::string json_key, Field field,
                     void (*check)(const std::string&, const std::string&) = nullptr) {
    SettingsKey key;
    key.json_key = std::move(json_key);
    key.kind = ValueKind::Text;
    // One generic lambda fills both members: it is instantiated for a mutable record here and for
    // a const one in text_of. Its auto& return type is what lets the first hand out a writable
    // reference.
    key.text = field;
    key.text_of = field;
    key.check = check;
    return key;
}

// Flags get no check function; their JSON type is the only thing tested on reading.
template <typename Field>
SettingsKey flag_key(std::string json_key, Field field) {
    SettingsKey key;
    key.json_key = std::move(json_key);
    key.kind = ValueKind::Flag;
    key.flag = field;
    key.flag_of = field;
    return key;
}

// The accessors stay empty, and calling an empty std::function throws, so code that walks the
// table must look at the kind before using them.
SettingsKey list_key(std::string json_key, ValueKind kind) {
    SettingsKey key;
    key.json_key = std::move(json_key);
    key.kind = kind;
    return key;
}

// The order of the rows is the order of the keys in the file, so moving a row changes the file's
// layout.
std::vector<SettingsKey> make_keys() {
    std::vector<SettingsKey> keys = {
        list_key("template_path", ValueKind::TemplatePaths),
        text_key(
            "threshold", [](auto& s) -> auto& { return s.threshold; }, check_threshold),
        text_key(
            "key_interval", [](auto& s) -> auto& { return s.key_interval; }, check_key_interval),
        list_key("screen_region", ValueKind::ScreenRegions),
        flag_key(
            "use_multithread", [](auto& s) -> auto& { return s.use_multithread; }),
        text_key(
            "thread_count", [](auto& s) -> auto& { return s.thread_count; }, check_thread_count),
        text_key(
            "match_method", [](auto& s) -> auto& { return s.match_method; }),
        flag_key(
            "auto_update_region", [](auto& s) -> auto& { return s.auto_update_region; }),
        flag_key(
            "show_preview", [](auto& s) -> auto& { return s.show_preview; }),
    };
    // Each slot's key and its label, slot by slot; then the slots' switches.
    for (std::size_t slot = 0; slot < KEY_SLOT_COUNT; ++slot) {
        const std::string letter(1, KEY_SLOT_LETTERS[slot]);
        // The slot is captured by value because the lambda outlives this loop. Slot 0 has the
        // letter w and gives "w_key", then "w_key_display".
        keys.push_back(text_key(
            letter + "_key", [slot](auto& s) -> auto& { return s.key_slots[slot].key; }));
        keys.push_back(text_key(
            letter + "_key_display", [slot](auto& s) -> auto& {
                return s.key_slots[slot].display;
            }));
    }
    // A second loop, so that "use_w_key" and the other switches follow the texts of all slots
    // instead of mixing with them.
    for (std::size_t slot = 0; slot < KEY_SLOT_COUNT; ++slot) {
        const std::string letter(1, KEY_SLOT_LETTERS[slot]);
        keys.push_back(flag_key(
            "use_" + letter + "_key", [slot](auto& s) -> auto& {
                return s.key_slots[slot].enabled;
            }));
    }
    SettingsKey resolution = text_key(
        "selected_resolution", [](auto& s) -> auto& { return s.selected_resolution; },
        check_resolution);
    // Changes only the restore order; in the file the key keeps its place before the two rows
    // below.
    resolution.restore_step = RestoreStep::Last;
    keys.push_back(std::move(resolution));
    keys.push_back(flag_key(
        "show_region_preview", [](auto& s) -> auto& { return s.show_region_preview; }));
    keys.push_back(flag_key(
        "show_match_notification", [](auto& s) -> auto& { return s.show_match_notification; }));
    return keys;
}

}  // namespace

const std::vector<SettingsKey>& settings_keys() {
    // Built on the first call and not changed afterwards, so pointers to its elements stay valid
    // while the program runs.
    static const std::vector<SettingsKey> keys = make_keys();
    return keys;
}

// One pass over the table per step keeps the file order within each step. selected_resolution
// therefore comes after show_match_notification, although its row stands earlier.
std::vector<const SettingsKey*> restore_order() {
    std::vector<const SettingsKey*> order;
    for (const RestoreStep step : {RestoreStep::InFileOrder, RestoreStep::Last}) {
        for (const SettingsKey& key : settings_keys()) {
            const bool record_value = key.kind == ValueKind::Text || key.kind == ValueKind::Flag;
            if (record_value && key.restore_step == step) order.push_back(&key);
        }
    }
    return order;
}

}  // namespace settings
