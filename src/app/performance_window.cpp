/*
 * Builds a Qt window of title and value labels, refills the values from a timer and copies them as
 * plain text. Figures flow one way: current_lines() gathers the engine's snapshot, the wait
 * probe's summary and the timer resolution, and the constructor, refresh() and diagnostics_text()
 * read them through it. Showing the window creates the probe and starts the timer; hiding it stops
 * the timer and destroys the probe. open_performance_window() brings forward a window that still
 * exists and otherwise makes one, which deletes itself when closed.
 */
#include "app/performance_window.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "app/diagnostic_facts.h"
#include "detection/report/wait_probe.h"
#include "ui/qt_text.h"
#include "ui/theme.h"
#include "ui/window_lifetime.h"
#include "ui/window_placement.h"

namespace app {
using ui::q;

namespace {

constexpr int TEXT_POINT_SIZE = 10;
constexpr int BUTTON_POINT_SIZE = 9;
constexpr int OUTER_SPACE_PX = 12;
constexpr int ROW_SPACE_PX = 6;
constexpr int COLUMN_SPACE_PX = 16;

QLabel* themed_label(const QString& text, const char* colour, ui::FontWeight weight,
                     QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(ui::theme_font(TEXT_POINT_SIZE, weight));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QString::fromLatin1(colour)));
    return label;
}

QPushButton* themed_button(const QString& text, QWidget* parent) {
    return ui::themed_button(text, BUTTON_POINT_SIZE, parent);
}

}  // namespace

// The rows are made once here, in the order current_lines() gives them; refresh() later pairs new
// lines with these rows by index alone, so the two orders must stay the same.
PerformanceWindow::PerformanceWindow(Sources sources, QWidget* parent)
    : QWidget(parent, Qt::Window), sources_(std::move(sources)) {
    // Closing destroys the window instead of only hiding it. The caller's QPointer then turns
    // null, which is how open_performance_window() knows that a new one is needed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("性能统计"));
    setStyleSheet(QStringLiteral("background: %1;").arg(QString::fromLatin1(ui::THEME_BACKGROUND)));
    setFont(ui::theme_font(TEXT_POINT_SIZE));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(OUTER_SPACE_PX, OUTER_SPACE_PX, OUTER_SPACE_PX, OUTER_SPACE_PX);
    column->setSpacing(OUTER_SPACE_PX);
    column->addWidget(themed_label(QStringLiteral("🏀 本机实测（最近一分钟，每秒刷新 4 次）"),
                                   ui::THEME_ORANGE, ui::FontWeight::Bold, this));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(COLUMN_SPACE_PX);
    grid->setVerticalSpacing(ROW_SPACE_PX);
    // The lines of no figures give the titles; their count never changes.
    int row = 0;
    // No probe exists yet, so the wait figures come from an empty summary here; only the titles
    // are taken from these lines.
    for (const detection::FigureLine& line : current_lines()) {
        QLabel* title =
            themed_label(q(line.title), ui::THEME_LIGHT_ORANGE, ui::FontWeight::Bold, this);
        QLabel* value = themed_label(QString(), ui::THEME_TEXT, ui::FontWeight::Normal, this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(title, row, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(value, row, 1, Qt::AlignLeft | Qt::AlignTop);
        rows_.emplace_back(title, value);
        ++row;
    }
    // The value column takes all the spare width, so the titles stay as narrow as their text when
    // the window is widened.
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2 * ROW_SPACE_PX);
    QPushButton* copy_button = themed_button(QStringLiteral("复制诊断信息"), this);
    copy_button->setToolTip(
        QStringLiteral("把上面的数据和本机系统、CPU、显示器信息复制为纯文本，方便发给作者；"
                       "不会发送到任何地方"));
    QPushButton* close_button = themed_button(QStringLiteral("关闭"), this);
    // Equal stretches before and after the buttons keep the pair centred at any width.
    buttons->addStretch(1);
    buttons->addWidget(copy_button);
    buttons->addWidget(close_button);
    buttons->addStretch(1);
    column->addLayout(buttons);
    copied_label_ = themed_label(QString(), ui::THEME_TEXT, ui::FontWeight::Normal, this);
    copied_label_->setAlignment(Qt::AlignHCenter);
    column->addWidget(copied_label_);

    timer_ = new QTimer(this);
    // 250 ms apart makes the four refreshes a second that the heading text promises; change the
    // two together.
    timer_->setInterval(REFRESH_INTERVAL_MS);
    connect(timer_, &QTimer::timeout, this, [this] { refresh(); });
    connect(copy_button, &QPushButton::clicked, this, [this] { copy_diagnostics(); });
    connect(close_button, &QPushButton::clicked, this, [this] { close(); });
    // Fills the values before the first show, so that adjustSize() in open_performance_window()
    // measures real texts and not empty labels.
    refresh();
}

PerformanceWindow::~PerformanceWindow() = default;

// Both sources may be absent: an unset engine function or a probe that is not running is replaced
// by a default-constructed value, and the lines are built all the same. This is what lets the
// constructor call it before the window is shown.
std::vector<detection::FigureLine> PerformanceWindow::current_lines() const {
    const detection::PerformanceSnapshot snapshot =
        sources_.engine ? sources_.engine() : detection::PerformanceSnapshot{};
    const detection::WaitProbe::Summary waits =
        probe_ ? probe_->summary() : detection::WaitProbe::Summary{};
    return detection::performance_lines(snapshot, waits, platform::timer_resolution());
}

void PerformanceWindow::refresh() {
    const std::vector<detection::FigureLine> lines = current_lines();
    // Stops at the shorter of the two lists, so lines without a row are ignored and rows without a
    // line keep their text.
    for (std::size_t i = 0; i < lines.size() && i < rows_.size(); ++i) {
        const QString value = q(lines[i].value);
        // An unchanged text is not laid out again.
        if (rows_[i].second->text() != value) rows_[i].second->setText(value);
    }
}

// Puts the facts of the PC first, then one "title: value" line for each figure. The join only
// separates entries, so the last newline is added by hand.
QString PerformanceWindow::diagnostics_text() {
    QStringList text;
    text << QStringLiteral("meterlock 诊断信息");
    text << diagnostic_facts(sources_.open_system_info);
    for (const detection::FigureLine& line : current_lines()) {
        text << q(line.title) + QStringLiteral(": ") + q(line.value);
    }
    return text.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void PerformanceWindow::copy_diagnostics() {
    refresh();  // the window shows what was copied
    QGuiApplication::clipboard()->setText(diagnostics_text());
    copied_label_->setText(QStringLiteral("已复制到剪贴板（只在本机，不会发送到任何地方）"));
}

// Compares with the label's whole text, and the first match wins. An empty result can also come
// from a row whose value is still empty.
QString PerformanceWindow::shown_value(const QString& title) const {
    for (const auto& [title_label, value_label] : rows_) {
        if (title_label->text() == title) return value_label->text();
    }
    return {};
}

void PerformanceWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A show event while a probe already runs keeps it, and with it the waits it has measured so
    // far.
    if (!probe_) probe_ = std::make_unique<detection::WaitProbe>();
    // Brings the texts up to date at once, since the timer's first tick comes a full interval
    // after start().
    refresh();
    timer_->start();
}

void PerformanceWindow::hideEvent(QHideEvent* event) {
    // Hidden or minimized: nothing to draw, nothing to measure.
    timer_->stop();
    probe_.reset();  // wakes the probe's wait and joins it at once
    QWidget::hideEvent(event);
}

// `sources` is used only when a window is made; one that is already open keeps those it was built
// with.
void open_performance_window(QPointer<PerformanceWindow>& window,
                             PerformanceWindow::Sources sources, QWidget* owner) {
    if (window) {
        window->show();
        window->raise();
        window->activateWindow();
        return;
    }
    // Not owned by the control window, so that it stays up while that is
    // minimized (the player is in the game then); it goes when that goes.
    window = new PerformanceWindow(std::move(sources));
    ui::delete_with(owner, window);
    // Sized and placed before show(), so that the window does not appear in one spot and then jump
    // to another.
    window->adjustSize();
    if (ui::anchor_window() != nullptr) ui::place_beside_anchor(*window);
    window->show();
}

}  // namespace app
