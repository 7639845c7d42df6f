#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include <opencv2/core.hpp>

namespace app {

// Where the resolution switch puts what it loaded. The control window
// implements it with its state and widgets.
class ResolutionTarget {
  public:
    virtual ~ResolutionTarget() = default;

    virtual std::string selected_resolution() const = 0;
    virtual void set_template_path(const std::string& path) = 0;
    // A template file was read: the image, or nothing when it is missing or
    // did not decode.
    virtual void set_template(std::optional<cv::Mat> image, const std::string& file_name) = 0;
    // Why a template file that is there could not be used, in the player's
    // words; called after set_template(nothing) for such a file.
    virtual void set_template_problem(const std::string& /*reason*/) {}
    // Region texts by index into settings::REGION_KEYS, each write on its own.
    virtual void write_region_text(std::size_t index, const std::string& value) = 0;
    virtual void set_status(const std::string& text) = 0;
};

// Loads the template and the region that the settings file holds for the
// selected resolution. A template that does not load leaves no template, with
// the status text "未找到{r}模板: {path}", or "无法读取{r}模板: {path}，{reason}"
// ("无法使用" for a size no run takes), shown last. Failures end in the status text
// "更新分辨率设置出错: {e}".
void switch_resolution(const std::filesystem::path& config_file, ResolutionTarget& target);

}  // namespace app
