#include "tools/template_scaler/template_loading.h"

#include "imaging/image_loader.h"
#include "tools/template_scaler/console_line.h"
#include "tools/template_scaler/utf8_path.h"

namespace template_scaler {

std::optional<cv::Mat> cv2_imread(const std::filesystem::path& file_path) {
    std::optional<cv::Mat> image = imaging::cv2_imread(file_path);
    if (!image) {
        print_line("读取图片错误: 无法读取或解码彩色图片: " + utf8_text(file_path));
    }
    return image;
}

}  // namespace template_scaler
