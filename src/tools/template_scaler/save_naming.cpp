#include "tools/template_scaler/save_naming.h"

namespace template_scaler {

std::filesystem::path template_extension(const std::filesystem::path& template_path) {
    return template_path.filename().extension();
}

std::filesystem::path proposed_file_name(const std::filesystem::path& template_path,
                                         PixelSize scaled_size) {
    const std::filesystem::path file_name = template_path.filename();
    std::filesystem::path proposed = file_name.stem();
    proposed += "_scaled_" + std::to_string(scaled_size.width_px) + "x" +
                std::to_string(scaled_size.height_px);
    proposed += file_name.extension();
    return proposed;
}

std::string shape_text(const cv::Mat& image) {
    return "(" + std::to_string(image.rows) + ", " + std::to_string(image.cols) + ", " +
           std::to_string(image.channels()) + ")";
}

}  // namespace template_scaler
