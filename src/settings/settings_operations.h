#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <opencv2/core.hpp>

#include "common/console.h"
#include "settings/settings_state.h"

namespace settings {

// Where restored values go. The control window implements it with its widgets
// and watchers; each call is one write of one field, made in file order.
class SettingsTarget {
  public:
    virtual ~SettingsTarget() = default;

    // Text fields by settings key ("threshold", "w_key", "selected_resolution", ...).
    virtual void restore_text(std::string_view key, const std::string& value) = 0;
    // Flag fields by settings key ("use_multithread", "use_w_key", ...).
    virtual void restore_flag(std::string_view key, bool value) = 0;

    // The resolution switch.
    virtual std::string selected_resolution() const = 0;
    virtual void set_template_path(const std::string& path) = 0;
    // A template file was read: the image, or nothing when it did not decode.
    virtual void set_template(std::optional<cv::Mat> image, const std::string& file_name) = 0;
    // Region texts by key ("x", "y", "width", "height"), each write on its own.
    virtual void write_region_text(std::string_view key, const std::string& value) = 0;
    virtual void set_status(const std::string& text) = 0;
};

enum class SaveReason { Automatic, Closing };

struct SaveResult {
    bool written = false;
    // Set when the file there did not parse and was kept aside first: the
    // message that the console got, for the status text.
    std::optional<std::string> backup_message;

    explicit operator bool() const { return written; }
};

// Writes the record built from the state; a failure prints its console line
// ("自动保存配置时出错: {e}" or "保存最后配置时出错: {e}") and changes nothing.
// A file that does not parse is copied aside (`back_up_unparsable_config`)
// before it is overwritten, and nothing is written when that copy fails.
SaveResult save_config(const SettingsState& state, const std::filesystem::path& config_file,
                       SaveReason reason, common::Console& console);

// Start-up restore: every scalar key the file holds, in file order, then the
// resolution switch. Failures print "加载最后配置时出错: {e}" and end the restore.
void load_last_config(const std::filesystem::path& config_file, SettingsTarget& target,
                      common::Console& console);

// Loads the template and the region stored for the selected resolution. The
// template path is the file's entry for the resolution or, where the file has
// none (no file, no array, a short array), the default "model/<r>.png". A
// template that does not load leaves no template, with the status text
// "未找到{r}模板: {path}" or "无法读取{r}模板: {path}". Failures end in the
// status text "更新分辨率设置出错: {e}".
void update_resolution(const std::filesystem::path& config_file, SettingsTarget& target);

}  // namespace settings
