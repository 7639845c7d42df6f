#include "tools/template_scaler/template_directory.h"

#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "tools/template_scaler/image_file_writer.h"

namespace template_scaler {
namespace {

namespace fs = std::filesystem;

std::string utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

std::optional<PixelSize> resolution_screen(const std::string& resolution) {
    if (resolution == "1k") return PixelSize{1920, 1080};
    if (resolution == "2k") return PixelSize{2560, 1440};
    if (resolution == "4k") return PixelSize{3840, 2160};
    return std::nullopt;
}

cv::Mat scale_for_resolution(const cv::Mat& reference_template, const std::string& resolution) {
    const auto screen = resolution_screen(resolution);
    if (!screen) throw std::invalid_argument("未知的分辨率: " + resolution);
    if (reference_template.empty()) throw std::invalid_argument("模板图片为空");
    const ScaleResult scale =
        calculate_scale({reference_template.cols, reference_template.rows}, *screen);
    check_output_size(scale.new_size);
    if (scale.new_size.width_px <= 0 || scale.new_size.height_px <= 0) {
        throw std::invalid_argument("缩放后的模板尺寸为0");
    }
    cv::Mat scaled;
    cv::resize(reference_template, scaled,
               cv::Size(static_cast<int>(scale.new_size.width_px),
                        static_cast<int>(scale.new_size.height_px)),
               0, 0, cv::INTER_AREA);
    return scaled;
}

std::optional<fs::path> save_template_file(const fs::path& path, const cv::Mat& bgr_image) {
    std::error_code error;
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), error);
        if (error) {
            throw std::runtime_error("无法创建文件夹 " + utf8(path.parent_path()) + ": " +
                                     error.message());
        }
    }
    std::optional<fs::path> backup;
    if (fs::exists(path, error)) {
        fs::path bak = path;
        bak += ".bak";
        fs::copy_file(path, bak, fs::copy_options::overwrite_existing, error);
        if (error) {
            throw std::runtime_error("无法备份原模板 " + utf8(path) + ": " + error.message());
        }
        backup = bak;
    }
    write_image_file(path, bgr_image);
    return backup;
}

}  // namespace template_scaler
