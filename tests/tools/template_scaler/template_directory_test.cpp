/*
 * Checks how a template is scaled for a named resolution and how it is saved over an older file.
 * The saving tests work in a scratch folder and compare files byte by byte, so a file that was
 * merely encoded again would be noticed.
 */
#include "tools/template_scaler/template_directory.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "imaging/image_loader.h"
#include "tools/template_scaler/scratch_directory.h"

namespace template_scaler {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line-ending translation out of the comparison. A file that cannot be opened
// reads as empty.
std::string bytes_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(ScaleForResolution, UsesTheScalersArithmetic) {
    struct Case {
        const char* resolution;
        cv::Size from;
        cv::Size to;
    };
    // 2K factors are 1.3333: 100 x 50 gives 133.3 and 66.7; 4K doubles.
    const Case cases[] = {{"2k", {100, 50}, {133, 67}},
                          {"4k", {100, 50}, {200, 100}},
                          {"1k", {621, 456}, {621, 456}},
                          {"2k", {3, 3}, {4, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.resolution) + " " + std::to_string(c.from.width));
        const cv::Mat source(c.from, CV_8UC3, cv::Scalar(10, 20, 30));
        EXPECT_EQ(scale_for_resolution(source, c.resolution).size(), c.to);
    }
    // An unknown resolution name and an empty picture are both refused with invalid_argument.
    EXPECT_THROW(scale_for_resolution(cv::Mat(5, 5, CV_8UC3), "8k"), std::invalid_argument);
    EXPECT_THROW(scale_for_resolution(cv::Mat(), "2k"), std::invalid_argument);
}

TEST(SaveTemplateFile, CreatesTheFolderKeepsTheOldFileAndWritesWhole) {
    test_support::ScratchDirectory scratch("template_dir");
    // Neither model nor the folder inside it exists yet, so the first save has to create two
    // levels.
    const fs::path target = scratch.path() / "model" / "子目录" / "2k.png";
    const cv::Mat first(6, 8, CV_8UC3, cv::Scalar(0, 0, 255));
    const cv::Mat second(7, 9, CV_8UC3, cv::Scalar(255, 0, 0));

    EXPECT_FALSE(save_template_file(target, first).has_value());  // nothing to keep
    // Must be read before the second save replaces the file.
    const std::string first_bytes = bytes_of(target);
    const auto backup = save_template_file(target, second);
    ASSERT_TRUE(backup);
    EXPECT_EQ(backup->filename(), "2k.png.bak");
    EXPECT_EQ(bytes_of(*backup), first_bytes);
    const auto loaded = imaging::cv2_imread(target);
    ASSERT_TRUE(loaded);
    // The largest difference of any channel is 0: PNG is lossless, so the second picture must come
    // back exactly.
    EXPECT_EQ(cv::norm(*loaded, second, cv::NORM_INF), 0.0);
    // Nothing else left beside them (no temporary file).
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(target.parent_path())) ++files;
    // The two are 2k.png and 2k.png.bak.
    EXPECT_EQ(files, 2);
}

TEST(SaveTemplateFile, AFailedWriteLeavesTheFileInPlace) {
    test_support::ScratchDirectory scratch("template_dir_fail");
    const fs::path target = scratch.path() / "1k.png";
    const cv::Mat image(6, 8, CV_8UC3, cv::Scalar(0, 255, 0));
    save_template_file(target, image);
    // The good file's bytes are taken first, so a truncated or half-written target would show
    // after the failure.
    const std::string before = bytes_of(target);
    EXPECT_THROW(save_template_file(target, cv::Mat()), std::runtime_error);  // cannot encode
    EXPECT_EQ(bytes_of(target), before);
}

}  // namespace
}  // namespace template_scaler
