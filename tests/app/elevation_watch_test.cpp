// The warning about an elevated foreground game: shown once when it starts,
// kept while it lasts, cleared when the game is reachable or the run ends;
// kept under the detection's own status texts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include <vector>

#include "app/elevation_watch.h"
#include "ui/detection/qt_detection_view.h"

namespace app {
namespace {

using platform::ForegroundAccess;

struct Step {
    bool running;
    ForegroundAccess access;
    bool warning_after;  // shown after this check
};

TEST(ElevationWatch, WarnsOnceWhileTheRunMeetsAnElevatedForeground) {
    bool running = false;
    ForegroundAccess access = ForegroundAccess::Reachable;
    std::vector<QString> shown;
    ElevationWatch watch([&] { return access; }, [&] { return running; },
                         [&](const QString& warning) { shown.push_back(warning); }, nullptr);
    const Step steps[] = {
        {false, ForegroundAccess::Elevated, false},  // no run: keys are not injected
        {true, ForegroundAccess::Reachable, false},
        {true, ForegroundAccess::Elevated, true},    // shown
        {true, ForegroundAccess::Elevated, true},    // not again
        {true, ForegroundAccess::Reachable, false},  // cleared
        {true, ForegroundAccess::Elevated, true},    // shown again
        {false, ForegroundAccess::Elevated, false},  // the run ended: cleared
    };
    for (const Step& step : steps) {
        running = step.running;
        access = step.access;
        watch.check();
        EXPECT_EQ(watch.warning_shown(), step.warning_after);
    }
    const QString warning = QString::fromUtf8(ElevationWatch::WARNING);
    EXPECT_EQ(shown, (std::vector<QString>{warning, QString(), warning, QString()}));
    EXPECT_TRUE(warning.contains(QStringLiteral("以管理员身份运行")));
}

TEST(ElevationWatch, WarningStaysUnderTheRunsStatusTexts) {
    QLabel status;
    detection::DetectionWidgets widgets;
    widgets.status_label = &status;
    detection::QtDetectionView view(widgets, nullptr);
    view.set_status_text("搜索中...");
    QApplication::processEvents();
    view.set_status_warning(QStringLiteral("警告"));
    EXPECT_EQ(status.text(), QStringLiteral("搜索中...\n警告"));
    view.set_status_text("找到匹配!");
    QApplication::processEvents();
    EXPECT_EQ(status.text(), QStringLiteral("找到匹配!\n警告"));
    status.setText(QStringLiteral("已选择背身键: 字母 w"));  // the window's own text
    view.set_status_warning(QString());
    EXPECT_EQ(status.text(), QStringLiteral("已选择背身键: 字母 w"));
}

}  // namespace
}  // namespace app
