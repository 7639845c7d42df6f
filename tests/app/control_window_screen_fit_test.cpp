// The control window on small screens: inside the work area, every control
// reachable by scrolling, and no scroll bar where the screen is tall enough.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "app/control/control_layout.h"
#include "control_window_fixture.h"
#include "ui/screen_fit.h"

namespace app {
namespace {

class ControlWindowScreenFitTest : public ControlWindowFixture {
  protected:
    void SetUp() override {
        enter_scratch_folder("meterlock_fit_", ModelFolder::Create);
        start_window();
    }

    // Shown and fitted into `available`; the platform's own screen no longer counts.
    void show_in(const QRect& available) {
        root_->show();
        QApplication::processEvents();
        gui_->screen_fit().set_work_area([available] { return available; });
        QApplication::processEvents();
    }

    // Every control a player uses, as the window shows it now.
    std::vector<QWidget*> controls() const {
        std::vector<QWidget*> all;
        QWidget* content = gui_->widgets().content;
        for (QWidget* w : content->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(w) != nullptr ||
                                 qobject_cast<QLineEdit*>(w) != nullptr;
            if (control && w->isVisibleTo(content)) all.push_back(w);
        }
        return all;
    }
};

TEST_F(ControlWindowScreenFitTest, EveryControlReachableOnASmallScreen) {
    const ControlLayout& w = gui_->widgets();
    struct Case {
        const char* what;
        QRect available;
        bool scrolls;
    };
    const Case cases[] = {
        {"1366x768 with a 40 px taskbar", {0, 0, 1366, 728}, true},
        {"1920x1080 with a 40 px taskbar", {0, 0, 1920, 1040}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show_in(c.available);
        // The frame, title bar included, lies inside the work area.
        const QRect frame = root_->frameGeometry();
        EXPECT_TRUE(c.available.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        QScrollBar* bar = w.scroll->verticalScrollBar();
        EXPECT_EQ(bar->maximum() > 0, c.scrolls);
        EXPECT_EQ(bar->isVisible(), c.scrolls);
        EXPECT_FALSE(w.scroll->horizontalScrollBar()->isVisible());
        if (!c.scrolls) EXPECT_EQ(root_->size(), w.content->size());

        const std::vector<QWidget*> all = controls();
        EXPECT_GE(all.size(), 20U);  // resolution, presets, keys, start ...
        for (QWidget* control : all) {
            w.scroll->ensureWidgetVisible(control, 0, 0);
            const QRect shown(control->mapTo(w.scroll->viewport(), QPoint(0, 0)), control->size());
            EXPECT_TRUE(w.scroll->viewport()->rect().contains(shown))
                << control->metaObject()->className() << " "
                << control->property("text").toString().toStdString();
        }
    }
}

TEST_F(ControlWindowScreenFitTest, FollowsTheContentAndStaysInside) {
    const ControlLayout& w = gui_->widgets();
    // A tall screen: the window grows with a failure line, no scroll bar.
    show_in({0, 0, 1920, 1040});
    const int before_px = root_->height();
    w.failure_label->setText(QStringLiteral("背身键发送失败（详见控制台）"));
    w.failure_label->show();
    QApplication::processEvents();
    EXPECT_GT(root_->height(), before_px);
    EXPECT_EQ(root_->size(), w.content->size());

    // Moved over the bottom of a small screen: back inside at the next fit.
    root_->move(300, 500);
    show_in({0, 0, 1366, 728});
    EXPECT_TRUE(QRect(0, 0, 1366, 728).contains(root_->frameGeometry()));
    EXPECT_EQ(root_->frameGeometry().x(), 300);
}

}  // namespace
}  // namespace app
