// A template file that is there but cannot be used: its reason in the
// player's words in the template row, the status and the start refusal.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QLabel>
#include <QPushButton>

#include <opencv2/imgcodecs.hpp>

#include "app/control_window_fixture.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Leaves the window unstarted in SetUp, because each test must first put its broken or valid files
// in the scratch folder. Every path in the tests is relative to that folder.
class TemplateProblemsTest : public ControlWindowFixture {
  protected:
    void SetUp() override {
        enter_scratch_folder("meterlock_template_problems_", ModelFolder::Create);
    }
};

// The stream is a temporary, so the file is flushed and closed when the statement ends, before a
// window reads it. Binary mode keeps newline bytes inside a PNG unchanged; empty `bytes` still
// creates a file, of length 0.
void write_bytes(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Encodes in memory rather than to disk, so a case can cut the bytes before writing them.
std::string encoded_png(const cv::Mat& image) {
    std::vector<unsigned char> bytes;
    cv::imencode(".png", image, bytes);
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(TemplateProblemsTest, TheReasonIsInTheRowTheStatusAndTheStartRefusal) {
    const std::string colour = encoded_png(cv::Mat(12, 16, CV_8UC3, cv::Scalar(10, 200, 30)));
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* reason;
    };
    // The grey case is a complete PNG with one channel, so only its colour format is at fault. The
    // cut-off case keeps the first half of a good file: the PNG signature survives, the end of the
    // data doesn't.
    const Case cases[] = {
        {"0 bytes", [] { write_bytes("model/1k.png", ""); }, "模板文件是空的"},
        {"a folder", [] { fs::create_directory("model/1k.png"); }, "这个路径是文件夹"},
        {"grey", [] { write_bytes("model/1k.png", encoded_png(cv::Mat(12, 16, CV_8UC1, 90))); },
         "不是彩色的"},
        {"cut off", [&] { write_bytes("model/1k.png", colour.substr(0, colour.size() / 2)); },
         "不完整"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder case needs the path free, and the case after it couldn't write a file over
        // that folder. On a path that doesn't exist this does nothing.
        fs::remove_all("model/1k.png");
        c.make();
        start_window();
        const ControlLayout& w = gui_->widgets();
        const QString reason = QString::fromUtf8(c.reason);
        EXPECT_FALSE(gui_->current_template());
        EXPECT_TRUE(w.template_label->text().contains(reason))
            << w.template_label->text().toStdString();
        EXPECT_TRUE(w.status_label->text().contains(reason))
            << w.status_label->text().toStdString();

        // Drops anything said during start-up, so the count of 1 below covers the click alone.
        dialogs_->messages.clear();
        w.start_btn->click();
        EXPECT_FALSE(gui_->is_running());
        ASSERT_EQ(dialogs_->messages.size(), 1u);
        EXPECT_TRUE(dialogs_->messages[0].text.contains(reason))
            << dialogs_->messages[0].text.toStdString();
    }

    // A template that loads clears the reason everywhere.
    fs::remove_all("model/1k.png");
    write_bytes("model/1k.png", colour);
    // Reads the repaired file in the running window, with no restart.
    gui_->update_resolution();
    EXPECT_TRUE(gui_->current_template());
    EXPECT_EQ(gui_->widgets().template_label->text(), QStringLiteral("1k.png"));
}

TEST_F(TemplateProblemsTest, ABadRegionInTheFileIsSaidAtStartAndRefusedBeforeARunBegins) {
    // A usable template leaves the region as the only reason to refuse.
    write_bytes("model/1k.png", encoded_png(cv::Mat(12, 16, CV_8UC3, cv::Scalar(10, 200, 30))));
    // Both y ("abc") and width ("-100") are bad; the texts expected below begin with y, so y has
    // to be reported first.
    write_bytes("last_config.json",
                R"({"screen_region": [{"x": "0", "y": "abc", "width": "-100", "height": "50"}]})");
    start_window();
    const ControlLayout& w = gui_->widgets();
    EXPECT_TRUE(w.status_label->text().startsWith(QStringLiteral("检测区域设置无效（区域 y")))
        << w.status_label->text().toStdString();

    dialogs_->messages.clear();
    // Kept to show that the refusal speaks through the dialog only and leaves the status as it
    // was.
    const QString status_before = w.status_label->text();
    w.start_btn->click();
    EXPECT_FALSE(gui_->is_running());
    ASSERT_EQ(dialogs_->messages.size(), 1u);
    EXPECT_EQ(dialogs_->messages[0].title, QStringLiteral("输入错误"));
    EXPECT_TRUE(dialogs_->messages[0].text.startsWith(QStringLiteral("区域 y")))
        << dialogs_->messages[0].text.toStdString();
    EXPECT_EQ(w.status_label->text(), status_before);
    EXPECT_EQ(w.start_btn->text(), QStringLiteral("开启识别"));
}

}  // namespace
}  // namespace app
