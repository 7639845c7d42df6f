#include "imaging/image_file_writer.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

#include "imaging/template_paths.h"
#include "scratch_directory.h"

namespace imaging {
namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

cv::Mat noisy_image() {
    cv::Mat image(24, 32, CV_8UC3);
    cv::randu(image, cv::Scalar::all(0), cv::Scalar::all(256));
    return image;
}

class ImageFileWriterTest : public ::testing::Test {
  protected:
    // Nothing but the expected files: no temporary left behind.
    std::vector<fs::path> files() const {
        std::vector<fs::path> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            names.push_back(entry.path().filename());
        }
        return names;
    }

    test_support::ScratchDirectory scratch_{"writer"};
    const fs::path& dir_ = scratch_.path();
};

TEST_F(ImageFileWriterTest, PicksTheFormatFromTheExtension) {
    struct Case {
        const char* name;
        std::string signature;
    };
    const Case cases[] = {
        {"缩放.png", "\x89PNG"},       {"缩放.PNG", "\x89PNG"}, {"缩放.jpg", "\xff\xd8\xff"},
        {"缩放.jpeg", "\xff\xd8\xff"}, {"缩放.bmp", "BM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir_ / path_from_utf8(c.name);
        write_image_file(path, noisy_image());
        EXPECT_EQ(read_all(path).substr(0, c.signature.size()), c.signature);
    }
    EXPECT_EQ(files().size(), std::size(cases));
}

TEST_F(ImageFileWriterTest, WritesJpegAtQuality75) {
    const cv::Mat image = noisy_image();
    std::vector<unsigned char> expected;
    ASSERT_TRUE(cv::imencode(".jpg", image, expected, {cv::IMWRITE_JPEG_QUALITY, 75}));
    const fs::path path = dir_ / "q.jpg";
    write_image_file(path, image);
    EXPECT_EQ(read_all(path), std::string(expected.begin(), expected.end()));
}

TEST_F(ImageFileWriterTest, ReplacesAnExistingFile) {
    const fs::path path = dir_ / path_from_utf8("已有.png");
    write_text(path, "old contents");
    const cv::Mat image = noisy_image();
    write_image_file(path, image);
    const std::string bytes = read_all(path);
    const cv::Mat decoded =
        cv::imdecode(std::vector<unsigned char>(bytes.begin(), bytes.end()), cv::IMREAD_COLOR);
    ASSERT_FALSE(decoded.empty());
    EXPECT_EQ(cv::norm(decoded, image, cv::NORM_INF), 0.0);
    EXPECT_EQ(files(), std::vector<fs::path>{path.filename()});
}

TEST_F(ImageFileWriterTest, FailuresThrowAndLeaveExistingFilesAlone) {
    const char* names[] = {"无扩展名", "图.xyz", "末尾点."};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const fs::path path = dir_ / path_from_utf8(name);
        write_text(path, "keep me");
        EXPECT_THROW(write_image_file(path, noisy_image()), std::runtime_error);
        EXPECT_EQ(read_all(path), "keep me");
    }
    EXPECT_EQ(files().size(), std::size(names));

    EXPECT_THROW(write_image_file(dir_ / "missing_folder" / "a.png", noisy_image()),
                 std::runtime_error);
    EXPECT_THROW(write_image_file(dir_ / "empty.png", cv::Mat()), std::runtime_error);
    EXPECT_EQ(files().size(), std::size(names));
}

}  // namespace
}  // namespace imaging
