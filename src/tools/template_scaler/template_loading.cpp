#include "tools/template_scaler/template_loading.h"

#include <utility>
#include <variant>

#include "imaging/template_files.h"
#include "tools/template_scaler/console_line.h"
#include "tools/template_scaler/utf8_path.h"

namespace template_scaler {

std::optional<cv::Mat> cv2_imread(const std::filesystem::path& file_path) {
    imaging::TemplateLoad loaded = imaging::load_template(file_path);
    if (auto* image = std::get_if<cv::Mat>(&loaded)) return std::move(*image);
    print_line("读取图片错误: 无法读取或解码彩色图片: " + utf8_text(file_path));
    return std::nullopt;
}

}  // namespace template_scaler
