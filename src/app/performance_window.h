#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "detection/report/performance_figures.h"
#include "detection/report/performance_text.h"
#include "platform/system_info.h"

class QLabel;
class QTimer;

namespace detection {
class WaitProbe;
}

namespace app {

// "性能统计": what the tool achieves on this PC, live — the grab method, frame
// rate, frames skipped as unchanged, grab, decision and picture-to-key times,
// the precision of the program's own waits, hook reinstalls and still-picture
// warnings — and a button that copies all of it with the PC's facts as plain
// text to the clipboard. Cheap enough to stay open during a game: it redraws
// REFRESH_INTERVAL_MS apart and only while shown, and its wait probe runs only
// then. GUI thread only.
class PerformanceWindow : public QWidget {
    Q_OBJECT
  public:
    static constexpr int REFRESH_INTERVAL_MS = 250;

    struct Sources {
        // The engine's figures now (PerformanceFigures::snapshot at the clock's now).
        std::function<detection::PerformanceSnapshot()> engine;
        std::function<std::unique_ptr<platform::SystemInfo>()> open_system_info;
    };

    explicit PerformanceWindow(Sources sources, QWidget* parent = nullptr);
    ~PerformanceWindow() override;
    PerformanceWindow(const PerformanceWindow&) = delete;
    PerformanceWindow& operator=(const PerformanceWindow&) = delete;
    PerformanceWindow(PerformanceWindow&&) = delete;
    PerformanceWindow& operator=(PerformanceWindow&&) = delete;

    // Reads the figures and shows them (the timer does this while shown).
    void refresh();
    // "复制诊断信息": the facts of the PC and the current figures.
    void copy_diagnostics();
    QString diagnostics_text();

    // The value shown beside a line's title ("帧率"); empty for no such line.
    QString shown_value(const QString& title) const;
    // The wait probe runs (while the window is shown).
    bool probing() const { return probe_ != nullptr; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    std::vector<detection::FigureLine> current_lines() const;

    Sources sources_;
    std::unique_ptr<detection::WaitProbe> probe_;
    QTimer* timer_ = nullptr;
    std::vector<std::pair<QLabel*, QLabel*>> rows_;  // title, value
    QLabel* copied_label_ = nullptr;
};

// Keeps at most one performance window: raises the open one, or opens a new
// one beside the control window that goes when `owner` goes.
void open_performance_window(QPointer<PerformanceWindow>& window,
                             PerformanceWindow::Sources sources, QWidget* owner);

}  // namespace app
