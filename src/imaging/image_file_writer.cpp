#include "imaging/image_file_writer.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "imaging/template_paths.h"

namespace imaging {
namespace {

std::string lower_ascii(std::string text) {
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
        throw std::runtime_error("图片编码失败: " + e.msg);
    }
    return bytes;
}

// Failures name `shown_path`, the file the user asked for, not the temporary one.
void write_bytes(const std::filesystem::path& file_path, const std::vector<unsigned char>& bytes,
                 const std::filesystem::path& shown_path) {
    std::ofstream out(file_path, std::ios::binary | std::ios::trunc);
    if (!out) {
        throw std::runtime_error("无法创建文件: " + utf8_text(shown_path));
    }
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        throw std::runtime_error("写入文件失败: " + utf8_text(shown_path));
    }
}

}  // namespace

void write_image_file(const std::filesystem::path& file_path, const cv::Mat& bgr_image) {
    const std::vector<unsigned char> bytes =
        encode(utf8_text(file_path.filename().extension()), bgr_image);

    std::filesystem::path temporary = file_path;
    temporary += ".part";
    try {
        write_bytes(temporary, bytes, file_path);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw;
    }
    std::error_code error;
    std::filesystem::rename(temporary, file_path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw std::runtime_error("无法写入文件: " + utf8_text(file_path) + " (" + error.message() +
                                 ")");
    }
}

}  // namespace imaging
