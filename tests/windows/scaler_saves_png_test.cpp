// The template scaler of the Windows build, under Wine, with the zip's DLLs:
// a template in a folder with a Chinese name is loaded, scaled and saved as a
// PNG that reads back at the calculated size. The file dialogs answer from a
// script; everything else is the real window and OpenCV's real codecs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/recording_dialogs.h"
#include "tools/template_scaler/template_scaler_window.h"
#include "tools/template_scaler/utf8_path.h"
#include "ui/path_text.h"

namespace {

namespace fs = std::filesystem;

TEST(ScalerOnWindows, SavesTheScaledTemplateAsAPng) {
    const fs::path folder = fs::current_path() / template_scaler::path_from_utf8("模板 测试");
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path source = folder / template_scaler::path_from_utf8("扣篮 1k.png");
    const fs::path target = folder / template_scaler::path_from_utf8("扣篮 2k.png");
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(cv::imencode(".png", cv::Mat(50, 100, CV_8UC3, cv::Scalar(0, 0, 255)), bytes));
    std::ofstream(source, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));

    test_support::RecordingMessageDialogs messages;
    test_support::ScriptedFileDialogs files;
    files.open_answers.push_back(ui::to_qstring(source));
    files.save_answers.push_back(ui::to_qstring(target));
    template_scaler::TemplateScalerWindow app(messages, files, [] {
        return template_scaler::PixelSize{2560, 1440};
    });
    app.show();
    for (const char* button :
         {"select_template", "preview_scaled_template", "save_scaled_template"}) {
        auto* push = app.findChild<QPushButton*>(QLatin1String(button));
        ASSERT_NE(push, nullptr) << button;
        push->click();
        QApplication::processEvents();
    }

    std::ifstream saved(target, std::ios::binary);
    ASSERT_TRUE(saved.good()) << "nothing saved";
    const std::vector<unsigned char> png{std::istreambuf_iterator<char>(saved), {}};
    const cv::Mat image = cv::imdecode(png, cv::IMREAD_COLOR);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(image.size(), cv::Size(133, 67));
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');  // a PNG signature, as the extension asks
    EXPECT_EQ(messages.messages.back().title, QStringLiteral("保存成功"));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
