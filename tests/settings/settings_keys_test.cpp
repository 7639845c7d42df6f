// The key table drives the restore and the save: every key of the record is
// restored, saved, and refused with the file kept aside, by the same row.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "settings/matcher_settings.h"
#include "settings/settings_file.h"
#include "settings/settings_keys.h"
#include "settings/settings_operations.h"
#include "settings/threshold.h"
#include "support/recording_console.h"
#include "support/settings_test_support.h"

namespace settings {
namespace {

using nlohmann::ordered_json;
using testing::read_all;
using testing::RecordingTarget;
using testing::TempDir;

// A value each key accepts that differs from the record's default, and one
// it refuses (its type, or its range where the key checks one).
struct KeyValues {
    ordered_json good;
    ordered_json bad;
};

KeyValues values_for(const SettingsKey& key) {
    static const std::map<std::string, KeyValues> checked = {
        {"threshold", {"0.75", "1.5"}},
        {"key_interval", {"1.5", "-1"}},
        {"thread_count", {"3", "17"}},
        {"selected_resolution", {"2k", "8k"}},
    };
    if (const auto it = checked.find(key.json_key); it != checked.end()) return it->second;
    if (key.kind == ValueKind::Flag) {
        return {!key.flag_of(SettingsState{}), "yes"};
    }
    return {"值-" + key.json_key, ordered_json::object()};
}

std::string text_of_value(const ordered_json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

TEST(SettingsKeys, TheTableIsTheFilesKeysInTheFilesOrder) {
    const ordered_json fresh = get_current_config(SettingsState{}, "");
    ASSERT_EQ(fresh.size(), settings_keys().size());
    std::size_t i = 0;
    for (const auto& [name, value] : fresh.items()) {
        EXPECT_EQ(settings_keys()[i++].json_key, name);
    }
    // The resolution is handed on last: choosing it applies it.
    const std::vector<const SettingsKey*> order = restore_order();
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back()->json_key, "selected_resolution");
    EXPECT_EQ(order.size(), settings_keys().size() - 2);  // not the two lists
}

TEST(SettingsKeys, EveryKeyIsRestoredSavedAndRefusedByItsRow) {
    for (const SettingsKey* key : restore_order()) {
        SCOPED_TRACE(key->json_key);
        const KeyValues values = values_for(*key);
        const std::string good_text = key->kind == ValueKind::Flag
                                          ? (values.good.get<bool>() ? "true" : "false")
                                          : text_of_value(values.good);
        TempDir dir;
        const auto config = dir.file(LAST_CONFIG_FILE);

        // Restored: handed on with the file's value, and in the record.
        dir.write(LAST_CONFIG_FILE, ordered_json{{key->json_key, values.good}}.dump());
        test_support::RecordingConsole console;
        RecordingTarget target;
        SettingsState record;
        const RestoreResult restored = load_last_config(config, record, target, console);
        EXPECT_TRUE(restored.complete());
        ASSERT_EQ(target.calls.size(), 1U);
        EXPECT_EQ(target.calls[0], key->json_key + "=" + good_text);

        // Saved: the record's value under the key, as the file keeps it.
        ASSERT_TRUE(save_config(record, config, SaveReason::Automatic, console));
        const ordered_json saved = ordered_json::parse(read_all(config));
        EXPECT_EQ(saved.at(key->json_key), values.good);

        // Refused: named, the record keeps its value, and the save that
        // follows keeps the file aside first.
        const std::string bad_file = ordered_json{{key->json_key, values.bad}}.dump();
        dir.write(LAST_CONFIG_FILE, bad_file);
        RecordingTarget refusing;
        SettingsState kept;
        const RestoreResult refused = load_last_config(config, kept, refusing, console);
        EXPECT_EQ(refused.skipped_keys, std::vector<std::string>{key->json_key});
        EXPECT_TRUE(refusing.calls.empty());
        EXPECT_EQ(get_current_config(kept, "").at(key->json_key),
                  get_current_config(SettingsState{}, "").at(key->json_key));
        const SaveResult result =
            save_config(kept, config, SaveReason::Automatic, console, KeepOldFile::Always);
        ASSERT_TRUE(result.written);
        ASSERT_TRUE(result.backup_message.has_value());
        bool kept_aside = false;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            if (entry.path().filename() != LAST_CONFIG_FILE) {
                kept_aside = kept_aside || read_all(entry.path()) == bad_file;
            }
        }
        EXPECT_TRUE(kept_aside);
    }
}

TEST(SettingsKeys, TheDefaultThresholdIsOneValueInTheRange) {
    EXPECT_EQ(SettingsState{}.threshold, Threshold::fresh_start().text());
    const std::optional<Threshold> read = Threshold::of_text(Threshold::FRESH_START_TEXT);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, Threshold::fresh_start());
    EXPECT_DOUBLE_EQ(read->value(), 0.90);
}

TEST(ThresholdValue, ReadsOnlyNumbersInTheRangeAndKeepsTheirText) {
    struct ThresholdCase {
        const char* text;
        std::optional<double> value;  // nothing: no threshold
    };
    for (const ThresholdCase c : {
             ThresholdCase{"0.1", 0.1},
             ThresholdCase{"1.0", 1.0},
             ThresholdCase{"0.875", 0.875},
             ThresholdCase{"1", 1.0},
             ThresholdCase{"0.09", std::nullopt},
             ThresholdCase{"1.01", std::nullopt},
             ThresholdCase{"-0.5", std::nullopt},
             ThresholdCase{"nan", std::nullopt},
             ThresholdCase{"abc", std::nullopt},
             ThresholdCase{"", std::nullopt},
         }) {
        SCOPED_TRACE(c.text);
        const std::optional<Threshold> read = Threshold::of_text(c.text);
        ASSERT_EQ(read.has_value(), c.value.has_value());
        EXPECT_EQ(Threshold::is_valid(c.text), c.value.has_value());
        if (!read) continue;
        EXPECT_DOUBLE_EQ(read->value(), *c.value);
        EXPECT_EQ(read->text(), c.text);  // as typed: "1" stays "1"
        EXPECT_GE(read->value(), Threshold::MIN);
        EXPECT_LE(read->value(), Threshold::MAX);
    }
}

// The window refuses a value the table accepts (an unknown key name): the
// record keeps what it had, and the keys after it are still restored.
class RefusingTarget : public RestoreTarget {
  public:
    void restore(const SettingsKey& key, const SettingsState&) override {
        if (key.json_key == "w_key") throw std::runtime_error("w_key 不是已知的按键");
        restored.push_back(key.json_key);
    }
    std::vector<std::string> restored;
};

TEST(SettingsKeys, AValueTheWindowRefusesLeavesTheRecordAsItWas) {
    TempDir dir;
    dir.write(LAST_CONFIG_FILE, R"({"w_key": "alpha.nope", "w_key_display": "字母 q"})");
    test_support::RecordingConsole console;
    RefusingTarget target;
    SettingsState record;
    const RestoreResult result =
        load_last_config(dir.file(LAST_CONFIG_FILE), record, target, console);
    EXPECT_EQ(result.skipped_keys, std::vector<std::string>{"w_key"});
    EXPECT_EQ(target.restored, std::vector<std::string>{"w_key_display"});
    EXPECT_EQ(record.key_slots[0].key, SettingsState{}.key_slots[0].key);
    EXPECT_EQ(record.key_slots[0].display, "字母 q");
    ASSERT_EQ(console.lines().size(), 1U);
    EXPECT_EQ(console.lines()[0], "加载最后配置时出错: w_key 不是已知的按键");
}

}  // namespace
}  // namespace settings
