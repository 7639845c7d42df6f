#include "imaging/template_files.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

#include "imaging/image_loader.h"
#include "imaging/template_paths.h"
#include "scratch_directory.h"

namespace imaging {
namespace {

namespace fs = std::filesystem;

std::string bytes_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every file below a folder, by its path from there, with its bytes.
std::map<std::string, std::string> folder_contents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
        if (!entry.is_directory()) {
            files[utf8_text(entry.path().lexically_relative(folder))] = bytes_of(entry.path());
        }
    }
    return files;
}

std::string png_bytes(const cv::Mat& image) {
    std::vector<unsigned char> bytes;
    cv::imencode(".png", image, bytes);
    return {bytes.begin(), bytes.end()};
}

// A folder that even root cannot write to: the file system's immutable flag,
// cleared again at the end. Not every system offers it (then `set()` is false).
class ImmutableFolder {
  public:
    explicit ImmutableFolder(fs::path folder) : folder_(std::move(folder)) {
#ifndef _WIN32
        set_ = std::system(("chattr +i '" + utf8_text(folder_) + "' 2>/dev/null").c_str()) == 0;
#endif
    }
    ~ImmutableFolder() {
        if (set_) std::system(("chattr -i '" + utf8_text(folder_) + "'").c_str());
    }
    ImmutableFolder(const ImmutableFolder&) = delete;
    ImmutableFolder& operator=(const ImmutableFolder&) = delete;

    bool set() const {
        return set_;
    }

  private:
    fs::path folder_;
    bool set_ = false;
};

TEST(SaveTemplateFile, CreatesTheFolderKeepsTheOldFileAndWritesWhole) {
    test_support::ScratchDirectory scratch("template_dir");
    const fs::path target = scratch.path() / "model" / "子目录" / "2k.png";
    const cv::Mat first(6, 8, CV_8UC3, cv::Scalar(0, 0, 255));
    const cv::Mat second(7, 9, CV_8UC3, cv::Scalar(255, 0, 0));

    EXPECT_FALSE(save_template_file(target, first).has_value());  // nothing to keep
    const std::string first_bytes = bytes_of(target);
    const auto backup = save_template_file(target, second);
    ASSERT_TRUE(backup);
    EXPECT_EQ(backup->filename(), "2k.png.bak");
    EXPECT_EQ(bytes_of(*backup), first_bytes);
    const auto loaded = imaging::cv2_imread(target);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(cv::norm(*loaded, second, cv::NORM_INF), 0.0);
    // Nothing else left beside them (no temporary file).
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(target.parent_path())) ++files;
    EXPECT_EQ(files, 2);
}

TEST(SaveTemplateFile, AFailedWriteLeavesTheFileInPlace) {
    test_support::ScratchDirectory scratch("template_dir_fail");
    const fs::path target = scratch.path() / "1k.png";
    const cv::Mat image(6, 8, CV_8UC3, cv::Scalar(0, 255, 0));
    save_template_file(target, image);
    const std::string before = bytes_of(target);
    EXPECT_THROW(save_template_file(target, cv::Mat()), std::runtime_error);  // cannot encode
    EXPECT_EQ(bytes_of(target), before);
}

// Saving twice over whatever is there loses nothing: the file in place before
// each save is kept under a name of its own, and a folder that cannot be
// written leaves everything as it was.
TEST(SaveTemplateFile, EveryEarlierFileIsKeptAfterTwoSaves) {
    enum class Folder { writable, immutable, below_a_file };
    struct Case {
        const char* name;
        bool original;        // "1k.png" is there before the first save
        bool earlier_backup;  // so is "1k.png.bak"
        Folder folder;
    };
    const Case cases[] = {
        {"no file", false, false, Folder::writable},
        {"one file", true, false, Folder::writable},
        {"an earlier backup present", true, true, Folder::writable},
        {"a folder that is a file", false, false, Folder::below_a_file},
        {"an unwritable folder", true, true, Folder::immutable},
    };
    const cv::Mat first(6, 8, CV_8UC3, cv::Scalar(0, 0, 255));
    const cv::Mat second(7, 9, CV_8UC3, cv::Scalar(255, 0, 0));
    const std::string original = png_bytes(cv::Mat(5, 5, CV_8UC3, cv::Scalar(1, 2, 3)));
    const std::string earlier = "an earlier backup";

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::ScratchDirectory scratch("template_backup");
        fs::path folder = scratch.path() / path_from_utf8("模板");
        fs::create_directories(folder);
        if (c.folder == Folder::below_a_file) {
            write_bytes(scratch.path() / "plain_file", "not a folder");
            folder = scratch.path() / "plain_file";
        }
        const fs::path target = folder / "1k.png";
        if (c.original) write_bytes(target, original);
        if (c.earlier_backup) write_bytes(folder / "1k.png.bak", earlier);
        const auto before = folder_contents(scratch.path());

        std::optional<ImmutableFolder> immutable;
        if (c.folder == Folder::immutable) {
            immutable.emplace(folder);
            if (!immutable->set()) GTEST_SKIP() << "no immutable flag on this system";
        }

        if (c.folder != Folder::writable) {
            EXPECT_THROW(save_template_file(target, first), std::runtime_error);
            EXPECT_THROW(save_template_file(target, second), std::runtime_error);
            EXPECT_EQ(folder_contents(scratch.path()), before);
            if (c.folder == Folder::immutable) {
                EXPECT_EQ(folder_contents(folder).at("1k.png"), original);
            }
            continue;
        }

        const auto first_backup = save_template_file(target, first);
        const auto second_backup = save_template_file(target, second);
        EXPECT_EQ(first_backup.has_value(), c.original);
        ASSERT_TRUE(second_backup);
        EXPECT_EQ(bytes_of(*second_backup), png_bytes(first));
        if (first_backup) {
            EXPECT_NE(*first_backup, *second_backup);
            EXPECT_EQ(bytes_of(*first_backup), original);
        }
        const auto loaded = cv2_imread(target);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(cv::norm(*loaded, second, cv::NORM_INF), 0.0);

        // The backups hold every file that was ever in place, and the earlier
        // backup is untouched; nothing else is left (no temporary file).
        std::vector<std::string> kept;
        for (const auto& [name, bytes] : folder_contents(folder)) {
            if (name == "1k.png") continue;
            EXPECT_TRUE(name.starts_with("1k.png.") && name.ends_with(".bak")) << name;
            kept.push_back(bytes);
        }
        std::vector<std::string> expected = {png_bytes(first)};
        if (c.original) expected.push_back(original);
        if (c.earlier_backup) expected.push_back(earlier);
        std::sort(kept.begin(), kept.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(kept, expected);
        if (c.earlier_backup) {
            EXPECT_EQ(bytes_of(folder / "1k.png.bak"), earlier);
        }
    }
}

TEST(FreeBackupName, TakesTheFirstNameNotInUse) {
    test_support::ScratchDirectory scratch("backup_name");
    const fs::path file = scratch.path() / "2k.png";
    EXPECT_EQ(free_backup_name(file), scratch.path() / "2k.png.bak");

    write_bytes(scratch.path() / "2k.png.bak", "1");
    const fs::path stamped = free_backup_name(file);
    const std::string name = utf8_file_name(stamped);
    // "2k.png.YYYYMMDD-HHMMSS.bak"
    ASSERT_EQ(name.size(), std::string("2k.png.20261215-181200.bak").size()) << name;
    EXPECT_TRUE(name.starts_with("2k.png.") && name.ends_with(".bak")) << name;
    EXPECT_EQ(name[15], '-') << name;
    EXPECT_TRUE(std::all_of(name.begin() + 7, name.begin() + 15, ::isdigit)) << name;
    EXPECT_TRUE(std::all_of(name.begin() + 16, name.begin() + 22, ::isdigit)) << name;

    // The stamped name taken too (a save within the same second): a counter.
    write_bytes(stamped, "2");
    const std::string next = utf8_file_name(free_backup_name(file));
    EXPECT_TRUE(next.ends_with(".bak")) << next;
    EXPECT_FALSE(fs::exists(scratch.path() / path_from_utf8(next))) << next;
}

TEST(LoadTemplate, GivesTheImageOrTheReason) {
    test_support::ScratchDirectory scratch("load_template");
    const cv::Mat colour(10, 12, CV_8UC3, cv::Scalar(10, 20, 30));
    const std::string colour_png = png_bytes(colour);
    const std::string grey_png = png_bytes(cv::Mat(10, 12, CV_8UC1, cv::Scalar(7)));
    std::string damaged_png = colour_png.substr(0, 40);

    struct Case {
        const char* name;
        std::optional<std::string> bytes;            // nothing: no file
        std::optional<TemplateLoadFailure> failure;  // nothing: it loads
    };
    const Case cases[] = {
        {"模板.png", colour_png, std::nullopt},
        {"missing.png", std::nullopt, TemplateLoadFailure::missing_file},
        {"damaged.png", damaged_png, TemplateLoadFailure::unreadable},
        {"grey.png", grey_png, TemplateLoadFailure::not_colour_image},
        {"text.png", std::string("not an image"), TemplateLoadFailure::not_colour_image},
        {"empty.png", std::string(), TemplateLoadFailure::empty_file},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = scratch.path() / path_from_utf8(c.name);
        if (c.bytes) write_bytes(path, *c.bytes);
        const TemplateLoad loaded = load_template(path);
        if (c.failure) {
            ASSERT_TRUE(std::holds_alternative<TemplateLoadFailure>(loaded));
            EXPECT_EQ(std::get<TemplateLoadFailure>(loaded), *c.failure);
            EXPECT_FALSE(template_load_failure_text(*c.failure).empty());
        } else {
            ASSERT_TRUE(std::holds_alternative<cv::Mat>(loaded));
            EXPECT_EQ(cv::norm(std::get<cv::Mat>(loaded), colour, cv::NORM_INF), 0.0);
        }
    }
    // A folder where the file should be is said to be one.
    const TemplateLoad folder = load_template(scratch.path());
    ASSERT_TRUE(std::holds_alternative<TemplateLoadFailure>(folder));
    EXPECT_EQ(std::get<TemplateLoadFailure>(folder), TemplateLoadFailure::not_a_file);
}

std::string encoded(const char* extension, int width, int height) {
    std::vector<unsigned char> bytes;
    cv::imencode(extension, cv::Mat(height, width, CV_8UC3, cv::Scalar(40, 80, 120)), bytes);
    return {bytes.begin(), bytes.end()};
}

// A real PNG whose header is rewritten to claim another size: decoding it
// would take the memory of the claim, so it must be refused from the header.
std::string png_claiming(int width, int height) {
    std::string bytes = encoded(".png", 12, 10);
    for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = static_cast<char>((width >> (24 - 8 * i)) & 0xff);
        bytes[20 + i] = static_cast<char>((height >> (24 - 8 * i)) & 0xff);
    }
    return bytes;
}

TEST(LoadTemplate, SizesAMeterCannotHaveAreRefusedFromTheHeader) {
    test_support::ScratchDirectory scratch("template_sizes");
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<TemplateLoadFailure> failure;
    };
    const Case cases[] = {
        {"1x1.png", encoded(".png", 1, 1), TemplateLoadFailure::too_small},
        {"7x7.png", encoded(".png", 7, 7), TemplateLoadFailure::too_small},
        {"40x7.bmp", encoded(".bmp", 40, 7), TemplateLoadFailure::too_small},
        {"7x40.jpg", encoded(".jpg", 7, 40), TemplateLoadFailure::too_small},
        {"8x8.png", encoded(".png", 8, 8), std::nullopt},
        {"8x8.jpg", encoded(".jpg", 8, 8), std::nullopt},
        {"8x8.bmp", encoded(".bmp", 8, 8), std::nullopt},
        {"wider than 8K.png", encoded(".png", 7681, 8), TemplateLoadFailure::too_large},
        {"claims 60000x60000.png", png_claiming(60000, 60000), TemplateLoadFailure::too_large},
        {"claims 2^31-1 wide.png", png_claiming(0x7fffffff, 9), TemplateLoadFailure::too_large},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = scratch.path() / path_from_utf8(c.name);
        write_bytes(path, c.bytes);
        const TemplateLoad loaded = load_template(path);
        if (c.failure) {
            ASSERT_TRUE(std::holds_alternative<TemplateLoadFailure>(loaded));
            EXPECT_EQ(std::get<TemplateLoadFailure>(loaded), *c.failure);
        } else {
            ASSERT_TRUE(std::holds_alternative<cv::Mat>(loaded));
            EXPECT_EQ(std::get<cv::Mat>(loaded).size(), cv::Size(8, 8));
        }
    }
    // The texts say why and what to do.
    EXPECT_NE(template_load_failure_text(TemplateLoadFailure::too_small).find("8"),
              std::string::npos);
    EXPECT_NE(template_load_failure_text(TemplateLoadFailure::too_large).find("7680x4320"),
              std::string::npos);
}

TEST(ImageHeaderSize, ReadsTheSizeOfEachFormatWithoutDecoding) {
    for (const char* extension : {".png", ".jpg", ".bmp"}) {
        SCOPED_TRACE(extension);
        const std::string bytes = encoded(extension, 37, 21);
        const std::vector<unsigned char> data(bytes.begin(), bytes.end());
        EXPECT_EQ(image_header_size(data), cv::Size(37, 21));
        // Cut before the size: nothing, never a guess.
        const std::vector<unsigned char> cut(data.begin(), data.begin() + 12);
        EXPECT_EQ(image_header_size(cut), std::nullopt);
    }
    EXPECT_EQ(image_header_size({'G', 'I', 'F', '8'}), std::nullopt);
}

}  // namespace
}  // namespace imaging
