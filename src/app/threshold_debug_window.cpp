#include "app/threshold_debug_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/threshold_steps.h"
#include "common/number_text.h"
#include "ui/text_variable.h"
#include "ui/theme.h"
#include "ui/window_lifetime.h"
#include "ui/window_placement.h"

namespace app {
namespace {

constexpr int WINDOW_WIDTH_PX = 200;
constexpr int WINDOW_HEIGHT_PX = 150;
constexpr int LABEL_POINT_SIZE = 12;
constexpr int BUTTON_POINT_SIZE = 9;
constexpr int OUTER_SPACE_PX = 10;
constexpr int ROW_SPACE_PX = 5;

QPushButton* themed_button(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFont(ui::theme_font(BUTTON_POINT_SIZE, ui::FontWeight::Bold));
    button->setStyleSheet(ui::themed_button_style(BUTTON_POINT_SIZE));
    return button;
}

}  // namespace

ThresholdDebugWindow::ThresholdDebugWindow(ui::TextVariable& threshold_var,
                                           std::function<void()> on_close_callback, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      threshold_var_(threshold_var),
      on_close_callback_(std::move(on_close_callback)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("🏀 阈值调试"));
    setStyleSheet(QStringLiteral("background: %1;").arg(QString::fromLatin1(ui::THEME_BACKGROUND)));
    setFont(ui::theme_font(BUTTON_POINT_SIZE));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, OUTER_SPACE_PX, 0, OUTER_SPACE_PX);
    layout->setSpacing(OUTER_SPACE_PX);

    threshold_label_ = new QLabel(QStringLiteral("当前阈值: ") + threshold_var_.text(), this);
    threshold_label_->setFont(ui::theme_font(LABEL_POINT_SIZE, ui::FontWeight::Bold));
    threshold_label_->setStyleSheet(
        QStringLiteral("color: %1; background: %2;")
            .arg(QString::fromLatin1(ui::THEME_ORANGE), QString::fromLatin1(ui::THEME_BACKGROUND)));
    layout->addWidget(threshold_label_, 0, Qt::AlignHCenter);

    auto* row = new QHBoxLayout;
    row->setSpacing(2 * ROW_SPACE_PX);
    auto* later = themed_button(QStringLiteral("略晚"), this);
    auto* earlier = themed_button(QStringLiteral("略早"), this);
    row->addWidget(later);
    row->addWidget(earlier);
    layout->addLayout(row);
    layout->setAlignment(row, Qt::AlignHCenter);

    // The buttons name the shot the player saw, not the direction of the value.
    later->setToolTip(QStringLiteral("出手偏晚时点：阈值降低 0.01，下次更早松键"));
    earlier->setToolTip(QStringLiteral("出手偏早时点：阈值升高 0.01，下次更晚松键"));
    auto* close_button = themed_button(QStringLiteral("关闭"), this);
    layout->addWidget(close_button, 0, Qt::AlignHCenter);

    connect(later, &QPushButton::clicked, this, [this] { adjust_threshold(-THRESHOLD_STEP); });
    connect(earlier, &QPushButton::clicked, this, [this] { adjust_threshold(THRESHOLD_STEP); });
    connect(close_button, &QPushButton::clicked, this, [this] { close(); });
    watcher_ = connect(&threshold_var_, &ui::TextVariable::written, this,
                       [this] { update_threshold_display(); });

    resize(WINDOW_WIDTH_PX, WINDOW_HEIGHT_PX);
    // Beside the control window, never over its buttons; the screen's
    // top-left corner when there is no control window to keep clear of.
    if (ui::anchor_window() != nullptr) {
        ui::place_beside_anchor(*this);
    } else {
        const QScreen* screen = QGuiApplication::primaryScreen();
        move(screen ? screen->geometry().topLeft() : QPoint(0, 0));
    }
    show();
}

void ThresholdDebugWindow::adjust_threshold(double delta) {
    if (const auto text = step_threshold(threshold_var_.text().toStdString(), delta)) {
        threshold_var_.set_text(QString::fromStdString(*text));
    }
}

void ThresholdDebugWindow::update_threshold_display() {
    const auto value = common::parse_decimal(threshold_var_.text().toStdString());
    if (!value) {
        return;
    }
    threshold_label_->setText(QStringLiteral("🎯 当前阈值: ") +
                              QString::fromStdString(format_threshold(*value)));
}

QString ThresholdDebugWindow::label_text() const {
    return threshold_label_->text();
}

void ThresholdDebugWindow::on_close() {
    if (closed_) {
        return;
    }
    closed_ = true;
    if (on_close_callback_) {
        on_close_callback_();
    }
    disconnect(watcher_);
}

void ThresholdDebugWindow::closeEvent(QCloseEvent* event) {
    on_close();
    event->accept();  // WA_DeleteOnClose destroys the window
}

void open_threshold_debug(QPointer<ThresholdDebugWindow>& window, ui::TextVariable& threshold_var,
                          QWidget* parent) {
    if (window) {
        window->raise();
        window->activateWindow();
        window->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    // Not owned by the control window, so that it stays up while that is
    // minimized; it goes when the control window goes.
    window = new ThresholdDebugWindow(
        threshold_var, [&window] { window = nullptr; }, nullptr);
    ui::delete_with(parent, window);
}

}  // namespace app
