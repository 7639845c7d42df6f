#include "imaging/image_loader.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace imaging {
namespace {

constexpr unsigned char PNG_SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr unsigned char JPEG_SIGNATURE[] = {0xff, 0xd8, 0xff};
constexpr unsigned char BMP_SIGNATURE[] = {'B', 'M'};
constexpr std::size_t PNG_COLOUR_TYPE_OFFSET =
    25;  // signature 8, length 4, "IHDR" 4, w 4, h 4, depth 1
constexpr unsigned char PNG_COLOUR_TYPE_RGB = 2;
constexpr unsigned char PNG_COLOUR_TYPE_RGBA = 6;
constexpr std::size_t BMP_BITS_PER_PIXEL_OFFSET = 28;
constexpr std::uint16_t BMP_MAX_PALETTE_BITS = 8;

bool starts_with(const std::vector<unsigned char>& bytes, const unsigned char* prefix,
                 std::size_t size) {
    return bytes.size() >= size && std::equal(prefix, prefix + size, bytes.begin());
}

// Templates are PNG, JPEG or BMP files. OpenCV chooses its decoder from the
// content, not the name, and Debian's build also brings decoders for formats
// such as DICOM (GDCM) that abort the whole process on a damaged file; so only
// bytes that start like one of the three formats reach OpenCV, whose own
// decoders for them come first in its search and so are the ones it picks.
bool is_template_format(const std::vector<unsigned char>& bytes) {
    return starts_with(bytes, PNG_SIGNATURE, sizeof PNG_SIGNATURE) ||
           starts_with(bytes, JPEG_SIGNATURE, sizeof JPEG_SIGNATURE) ||
           starts_with(bytes, BMP_SIGNATURE, sizeof BMP_SIGNATURE);
}

// OpenCV's decoders expand palette PNG and BMP files, and grey+alpha PNG files,
// to colour. Only true colour images may load, so those are recognised from the
// file header before decoding.
bool is_palette_or_grey_file(const std::vector<unsigned char>& bytes) {
    if (starts_with(bytes, PNG_SIGNATURE, sizeof PNG_SIGNATURE)) {
        if (bytes.size() <= PNG_COLOUR_TYPE_OFFSET) {
            return true;
        }
        const unsigned char colour_type = bytes[PNG_COLOUR_TYPE_OFFSET];
        return colour_type != PNG_COLOUR_TYPE_RGB && colour_type != PNG_COLOUR_TYPE_RGBA;
    }
    if (bytes.size() > BMP_BITS_PER_PIXEL_OFFSET + 1 && bytes[0] == 'B' && bytes[1] == 'M') {
        const auto bits = static_cast<std::uint16_t>(bytes[BMP_BITS_PER_PIXEL_OFFSET] |
                                                     (bytes[BMP_BITS_PER_PIXEL_OFFSET + 1] << 8));
        return bits <= BMP_MAX_PALETTE_BITS;
    }
    return false;
}

std::optional<std::vector<unsigned char>> read_file(const std::filesystem::path& file_path) {
    std::ifstream in(file_path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

std::uint32_t big_endian(const std::vector<unsigned char>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

std::int32_t little_endian_32(const std::vector<unsigned char>& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    return static_cast<std::int32_t>(value);
}

constexpr std::size_t PNG_WIDTH_OFFSET = 16;  // signature 8, length 4, "IHDR" 4
constexpr std::size_t BMP_WIDTH_OFFSET = 18;  // file header 14, info header size 4
constexpr unsigned char JPEG_MARKER = 0xff;

// A JPEG's size is in its start-of-frame segment (markers C0 to CF, except
// C4, C8 and CC, which are other segments); segments before it are skipped by
// their lengths.
std::optional<cv::Size> jpeg_size(const std::vector<unsigned char>& bytes) {
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != JPEG_MARKER) return std::nullopt;
        const unsigned char marker = bytes[at + 1];
        if (marker == JPEG_MARKER) {
            ++at;  // fill byte
            continue;
        }
        const std::size_t length = big_endian(bytes, at + 2, 2);
        const bool frame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            if (at + 9 > bytes.size()) return std::nullopt;
            const auto height = static_cast<int>(big_endian(bytes, at + 5, 2));
            const auto width = static_cast<int>(big_endian(bytes, at + 7, 2));
            return cv::Size(width, height);
        }
        if (length < 2) return std::nullopt;
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<cv::Size> image_header_size(const std::vector<unsigned char>& bytes) {
    if (starts_with(bytes, PNG_SIGNATURE, sizeof PNG_SIGNATURE)) {
        if (bytes.size() < PNG_WIDTH_OFFSET + 8) return std::nullopt;
        const std::uint32_t width = big_endian(bytes, PNG_WIDTH_OFFSET, 4);
        const std::uint32_t height = big_endian(bytes, PNG_WIDTH_OFFSET + 4, 4);
        constexpr std::uint32_t LARGEST = 0x7fffffff;
        if (width > LARGEST || height > LARGEST) return std::nullopt;
        return cv::Size(static_cast<int>(width), static_cast<int>(height));
    }
    if (starts_with(bytes, JPEG_SIGNATURE, sizeof JPEG_SIGNATURE)) {
        return jpeg_size(bytes);
    }
    if (starts_with(bytes, BMP_SIGNATURE, sizeof BMP_SIGNATURE)) {
        if (bytes.size() < BMP_WIDTH_OFFSET + 8) return std::nullopt;
        const std::int64_t width = little_endian_32(bytes, BMP_WIDTH_OFFSET);
        std::int64_t height = little_endian_32(bytes, BMP_WIDTH_OFFSET + 4);
        if (height < 0) height = -height;  // a top-down bitmap
        if (width < 0 || height > 0x7fffffff) return std::nullopt;
        return cv::Size(static_cast<int>(width), static_cast<int>(height));
    }
    return std::nullopt;
}

bool looks_like_colour_image(const std::vector<unsigned char>& bytes) {
    return is_template_format(bytes) && !is_palette_or_grey_file(bytes);
}

std::optional<cv::Mat> decode_colour_image(const std::vector<unsigned char>& bytes) {
    if (!looks_like_colour_image(bytes)) {
        return std::nullopt;
    }
    // The memory a decode takes follows the header's claim, whatever the
    // file's length: a claim beyond any screen is refused before decoding.
    const std::optional<cv::Size> claimed = image_header_size(bytes);
    if (!claimed || claimed->width > MAX_DECODED_SIDE_PX || claimed->height > MAX_DECODED_SIDE_PX) {
        return std::nullopt;
    }
    try {
        cv::Mat decoded = cv::imdecode(bytes, cv::IMREAD_UNCHANGED);
        if (decoded.empty() || decoded.dims != 2) {
            return std::nullopt;
        }
        if (decoded.depth() != CV_8U) {
            // 16-bit colour images: keep the high byte of each sample.
            constexpr double SIXTEEN_TO_EIGHT_BITS = 1.0 / 257.0;
            if (decoded.depth() != CV_16U) {
                return std::nullopt;
            }
            decoded.convertTo(decoded, CV_8U, SIXTEEN_TO_EIGHT_BITS);
        }
        cv::Mat bgr;
        switch (decoded.channels()) {
            case 3:
                bgr = decoded;
                break;
            case 4:
                cv::cvtColor(decoded, bgr, cv::COLOR_BGRA2BGR);
                break;
            default:  // grey and grey+alpha
                return std::nullopt;
        }
        if (!bgr.isContinuous()) {
            bgr = bgr.clone();
        }
        return bgr;
    } catch (const cv::Exception&) {
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<cv::Mat> cv2_imread(const std::filesystem::path& file_path) {
    try {
        auto bytes = read_file(file_path);
        if (!bytes) {
            return std::nullopt;
        }
        return decode_colour_image(*bytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

cv::Mat resize_display(const cv::Mat& image, int max_width) {
    if (image.cols <= max_width) {
        return image;
    }
    const double f = static_cast<double>(max_width) / image.cols;
    const int new_width = static_cast<int>(image.cols * f);
    // A very flat image would truncate to zero rows, which resize refuses.
    const int new_height = std::max(1, static_cast<int>(image.rows * f));
    cv::Mat scaled;
    cv::resize(image, scaled, cv::Size(new_width, new_height), 0, 0, cv::INTER_AREA);
    return scaled;
}

}  // namespace imaging
