#include "app/threshold_debug_window.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app/threshold_steps.h"
#include "ui/text_variable.h"

namespace app {
namespace {

class ThresholdDebugWindowTest : public ::testing::Test {
  protected:
    static QPushButton* button(QWidget* window, const QString& text) {
        for (auto* b : window->findChildren<QPushButton*>()) {
            if (b->text() == text) return b;
        }
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }
};

TEST(ThresholdSteps, StepClampAndFormat) {
    struct Case {
        const char* text;
        double delta;
        std::optional<std::string> result;
    };
    const Case cases[] = {
        {"0.90", -0.01, "0.89"},   {"0.90", 0.01, "0.91"},  {"1.0", 0.01, "1"},
        {"0.1", -0.01, "0.1"},     {"0.99", 0.01, "1"},     {"1.5", -0.01, "1"},
        {"0.05", 0.01, "0.1"},     {"0.865", 0.0, "0.865"}, {"abc", 0.01, std::nullopt},
        {"", -0.01, std::nullopt}, {" 0.5 ", 0.01, "0.51"}, {"nan", 0.01, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(step_threshold(c.text, c.delta), c.result) << c.text << " " << c.delta;
    }
}

TEST(ThresholdSteps, ValidRange) {
    for (const char* valid : {"1", "1.0", "0.1", "0.90", " 0.5"})
        EXPECT_TRUE(is_valid_threshold(valid)) << valid;
    for (const char* invalid : {"0.05", "1.01", "0.9a", "", "abc", "inf"})
        EXPECT_FALSE(is_valid_threshold(invalid)) << invalid;
}

TEST_F(ThresholdDebugWindowTest, StepsWriteTheSharedTextAndTheLabelFollows) {
    ui::TextVariable threshold(QStringLiteral("0.90"));
    QPointer<ThresholdDebugWindow> window;
    open_threshold_debug(window, threshold, nullptr);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->size(), QSize(200, 150));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window->label_text(), QStringLiteral("当前阈值: 0.90"));

    button(window, QStringLiteral("略晚"))->click();
    EXPECT_EQ(threshold.text(), QStringLiteral("0.89"));
    EXPECT_EQ(window->label_text(), QStringLiteral("🎯 当前阈值: 0.89"));

    threshold.set_text(QStringLiteral("0.8x"));  // typing elsewhere: label unchanged
    EXPECT_EQ(window->label_text(), QStringLiteral("🎯 当前阈值: 0.89"));
    button(window, QStringLiteral("略早"))->click();
    EXPECT_EQ(threshold.text(), QStringLiteral("0.8x"));

    // A second open raises the same window.
    ThresholdDebugWindow* first = window;
    open_threshold_debug(window, threshold, nullptr);
    EXPECT_EQ(window, first);

    // After closing, writes no longer reach it and the next open makes a new one.
    button(window, QStringLiteral("关闭"))->click();
    EXPECT_FALSE(window);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    threshold.set_text(QStringLiteral("0.7"));
    open_threshold_debug(window, threshold, nullptr);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->label_text(), QStringLiteral("当前阈值: 0.7"));
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace app
