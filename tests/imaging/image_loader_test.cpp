#include "imaging/image_loader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

namespace imaging {
namespace {

namespace fs = std::filesystem;

class ImageLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("meterlock_loader_" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path write_bytes(const fs::path& name, const std::vector<unsigned char>& bytes) {
        const fs::path path = dir_ / name;
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    fs::path write_image(const fs::path& name, const cv::Mat& image,
                         const std::vector<int>& params = {}) {
        std::vector<unsigned char> bytes;
        EXPECT_TRUE(cv::imencode(name.extension().string(), image, bytes, params));
        return write_bytes(name, bytes);
    }

    fs::path dir_;
};

// A 2x1 image: blue pixel, then red pixel (BGR order).
cv::Mat two_pixels(int channels) {
    cv::Mat bgr(1, 2, CV_8UC3);
    bgr.at<cv::Vec3b>(0, 0) = {255, 0, 0};
    bgr.at<cv::Vec3b>(0, 1) = {0, 0, 255};
    if (channels == 3) return bgr;
    cv::Mat out;
    cv::cvtColor(bgr, out, channels == 4 ? cv::COLOR_BGR2BGRA : cv::COLOR_BGR2GRAY);
    return out;
}

// Hand-built 8-bit palette BMP (2x1, two palette colours).
std::vector<unsigned char> palette_bmp() {
    std::vector<unsigned char> b = {
        'B', 'M', 66, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,   // file header, pixels at 62
        40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 8, 0,  // info header: 2x1, 1 plane, 8
                                                          // bpp
        0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0,
        255, 0,      // palette: blue, red (BGRx)
        0, 1, 0, 0,  // one row, padded to 4 bytes
    };
    return b;
}

// Genuine 2x1 PNG files that OpenCV cannot write, built from their chunks at
// the end of this file: 8-bit palette, and grey with alpha.
std::vector<unsigned char> palette_png();
std::vector<unsigned char> grey_alpha_png();

TEST_F(ImageLoaderTest, ColourImagesLoadAsThreeChannelBgr) {
    struct Case {
        const char* name;
        int channels;
        std::vector<int> params;
        bool exact_colours;
    };
    const Case cases[] = {
        {"rgba.png", 4, {}, true},
        {"rgb.png", 3, {}, true},
        {"bgr24.bmp", 3, {}, true},
        {"bgra32.bmp", 4, {}, true},
        {"colour.jpg", 3, {cv::IMWRITE_JPEG_QUALITY, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = cv2_imread(write_image(c.name, two_pixels(c.channels), c.params));
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->type(), CV_8UC3);
        EXPECT_TRUE(image->isContinuous());
        if (c.exact_colours) {
            EXPECT_EQ(image->at<cv::Vec3b>(0, 0), cv::Vec3b(255, 0, 0));
            EXPECT_EQ(image->at<cv::Vec3b>(0, 1), cv::Vec3b(0, 0, 255));
        } else {
            EXPECT_GT(image->at<cv::Vec3b>(0, 1)[2], 128);  // red stays red
        }
    }
}

TEST_F(ImageLoaderTest, GreyAndPaletteImagesGiveNothing) {
    EXPECT_FALSE(cv2_imread(write_image("grey.jpg", two_pixels(1))).has_value());
    EXPECT_FALSE(cv2_imread(write_image("grey.png", two_pixels(1))).has_value());
    EXPECT_FALSE(cv2_imread(write_bytes("grey_alpha.png", grey_alpha_png())).has_value());
    EXPECT_FALSE(cv2_imread(write_bytes("palette.bmp", palette_bmp())).has_value());
    EXPECT_FALSE(cv2_imread(write_bytes("palette.png", palette_png())).has_value());
}

TEST_F(ImageLoaderTest, ChinesePathLoads) {
    const fs::path path = write_image(fs::path(u8"模板目录") / u8"扣篮 1k.png", two_pixels(3));
    const auto image = cv2_imread(path);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), cv::Size(2, 1));
}

TEST_F(ImageLoaderTest, MissingEmptyAndCorruptFilesGiveNothing) {
    std::vector<unsigned char> truncated;
    ASSERT_TRUE(cv::imencode(".png", cv::Mat(40, 40, CV_8UC3, cv::Scalar(1, 2, 3)), truncated));
    truncated.resize(truncated.size() / 2);
    EXPECT_FALSE(cv2_imread(dir_ / "missing.png").has_value());
    EXPECT_FALSE(cv2_imread(dir_).has_value());  // a folder
    EXPECT_FALSE(cv2_imread(write_bytes("empty.png", {})).has_value());
    EXPECT_FALSE(cv2_imread(write_bytes("garbage.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i'}))
                     .has_value());
    EXPECT_FALSE(cv2_imread(write_bytes("truncated.png", truncated)).has_value());
}

TEST_F(ImageLoaderTest, OtherFormatsGiveNothing) {
    // The start of a DICOM file, cut short: OpenCV's DICOM decoder (GDCM)
    // aborts the whole process on it.
    constexpr std::size_t DICOM_PREAMBLE_SIZE = 128;
    const std::string dicom_magic = "DICM";
    std::vector<unsigned char> cut_dicom(DICOM_PREAMBLE_SIZE + dicom_magic.size(), 0);
    std::copy(dicom_magic.begin(), dicom_magic.end(), cut_dicom.begin() + DICOM_PREAMBLE_SIZE);
    std::vector<unsigned char> tiff;
    ASSERT_TRUE(cv::imencode(".tiff", two_pixels(3), tiff));

    struct Case {
        const char* name;
        const std::vector<unsigned char>& bytes;
    };
    for (const Case& c : {Case{"cut.dcm", cut_dicom}, Case{"colour.tiff", tiff}}) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decode_colour_image(c.bytes).has_value());
        EXPECT_FALSE(cv2_imread(write_bytes(c.name, c.bytes)).has_value());
    }
}

TEST(ResizeDisplay, ScalesDownToMaxWidthAndKeepsNarrowImages) {
    struct Case {
        cv::Size in;
        int max_width;
        cv::Size out;
    };
    const Case cases[] = {
        {{1000, 300}, 400, {400, 120}},
        {{1920, 1080}, 400, {400, 225}},
        {{400, 900}, 400, {400, 900}},
        {{1000, 1}, 400, {400, 1}},
        {{1600, 900}, DEFAULT_DISPLAY_WIDTH_PX, {800, 450}},
    };
    for (const Case& c : cases) {
        const cv::Mat image(c.in, CV_8UC3, cv::Scalar(10, 20, 30));
        EXPECT_EQ(resize_display(image, c.max_width).size(), c.out);
    }
}

// --- palette PNG built from its chunks --------------------------------------

std::uint32_t crc32(const unsigned char* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(const std::vector<unsigned char>& data) {
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : data) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void put_u32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}

void put_chunk(std::vector<unsigned char>& out, const char* type,
               const std::vector<unsigned char>& data) {
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<unsigned char> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put_u32(out, crc32(body.data(), body.size()));
}

// One 2x1 row of 8-bit samples, stored uncompressed in a single zlib block.
std::vector<unsigned char> tiny_png(unsigned char colour_type,
                                    const std::vector<unsigned char>& palette,
                                    const std::vector<unsigned char>& row) {
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    put_chunk(png, "IHDR", {0, 0, 0, 2, 0, 0, 0, 1, 8, colour_type, 0, 0, 0});
    if (!palette.empty()) put_chunk(png, "PLTE", palette);
    std::vector<unsigned char> raw = {0};  // filter type 0
    raw.insert(raw.end(), row.begin(), row.end());
    const auto n = static_cast<unsigned char>(raw.size());
    std::vector<unsigned char> zlib = {0x78, 0x01, 0x01, n, 0, static_cast<unsigned char>(~n),
                                       0xFF};
    zlib.insert(zlib.end(), raw.begin(), raw.end());
    put_u32(zlib, adler32(raw));
    put_chunk(png, "IDAT", zlib);
    put_chunk(png, "IEND", {});
    return png;
}

std::vector<unsigned char> palette_png() {
    return tiny_png(3, {255, 0, 0, 0, 0, 255}, {0, 1});
}
std::vector<unsigned char> grey_alpha_png() {
    return tiny_png(4, {}, {100, 255, 200, 128});
}

TEST(HandBuiltFixtures, AreValidImagesOfTheIntendedKind) {
    // OpenCV alone would load these as colour, so the loader's own header
    // check is what refuses them.
    EXPECT_EQ(cv::imdecode(grey_alpha_png(), cv::IMREAD_UNCHANGED).channels(), 4);
    const cv::Mat decoded = cv::imdecode(palette_png(), cv::IMREAD_UNCHANGED);
    ASSERT_FALSE(decoded.empty());
    EXPECT_EQ(decoded.channels(), 3);
    const cv::Mat bmp = cv::imdecode(palette_bmp(), cv::IMREAD_UNCHANGED);
    ASSERT_FALSE(bmp.empty());
    EXPECT_EQ(bmp.channels(), 3);
}

}  // namespace
}  // namespace imaging
