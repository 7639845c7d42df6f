/*
 * Encodes a BGR image completely in memory, in the format its file name's extension selects, and
 * only then hands the bytes to the atomic writer. An unknown format or a failed encode therefore
 * throws before the target path is touched.
 */
#include "imaging/image_file_writer.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "common/atomic_file.h"
#include "imaging/template_paths.h"

namespace imaging {
namespace {

std::string lower_ascii(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative char values,
    // which UTF-8 bytes can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::vector<unsigned char> encode(const std::string& extension, const cv::Mat& bgr_image) {
    if (extension.empty()) {
        throw std::runtime_error("文件名没有扩展名，无法确定图片格式");
    }
    // OpenCV's encoders take BGR, the order in which the image is held.
    const std::string lower = lower_ascii(extension);
    // Only the extension matters to this query, so "image" is just a stem: ".PNG" is asked about
    // as "image.png".
    if (!cv::haveImageWriter("image" + lower)) {
        throw std::runtime_error("不支持的图片格式: " + extension);
    }
    std::vector<int> params;
    if (lower == ".jpg" || lower == ".jpeg" || lower == ".jpe") {
        params = {cv::IMWRITE_JPEG_QUALITY, JPEG_QUALITY};
    }
    std::vector<unsigned char> bytes;
    try {
        if (!cv::imencode(lower, bgr_image, bytes, params)) {
            throw std::runtime_error("图片编码失败");
        }
    } catch (const cv::Exception& e) {
        // cv::Exception is not a std::runtime_error, so it is converted to keep the header's
        // promise.
        throw std::runtime_error("图片编码失败: " + e.msg);
    }
    return bytes;
}

}  // namespace

void write_image_file(const std::filesystem::path& file_path, const cv::Mat& bgr_image) {
    const std::vector<unsigned char> bytes =
        encode(utf8_text(file_path.filename().extension()), bgr_image);
    common::write_file_atomically(file_path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace imaging
