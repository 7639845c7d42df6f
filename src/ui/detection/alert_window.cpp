#include "ui/detection/alert_window.h"

#include "ui/theme.h"

#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QWidget>

namespace detection {
namespace {

const QColor DARK_ORANGE(0xFF, 0x8C, 0x00);  // #FF8C00
const QColor ORANGE(0xFF, 0xA5, 0x00);       // #FFA500

// The banner's geometry in device-independent pixels: the numbers are physical
// pixels of the primary screen, converted with its device pixel ratio.
QRect banner_geometry() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return {0, AlertWindow::TOP_PX, AlertWindow::WIDTH_PX, AlertWindow::HEIGHT_PX};
    }
    const qreal ratio = screen->devicePixelRatio();
    const QRect area = screen->geometry();
    const int screen_width_px = qRound(area.width() * ratio);
    return {area.x() + qRound((screen_width_px - AlertWindow::RIGHT_MARGIN_PX) / ratio),
            area.y() + qRound(AlertWindow::TOP_PX / ratio), qRound(AlertWindow::WIDTH_PX / ratio),
            qRound(AlertWindow::HEIGHT_PX / ratio)};
}

QFont banner_font() {
    QFont font;
    // 微软雅黑 on Windows; the Noto CJK face where it is missing (Linux).
    font.setFamilies(ui::text_font_families());
    font.setPointSize(AlertWindow::FONT_SIZE_PT);
    font.setBold(true);
    return font;
}

}  // namespace

AlertWindow::AlertWindow(QObject* parent)
    : QObject(parent),
      window_(std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint |
                                                     Qt::WindowStaysOnTopHint | Qt::Tool |
                                                     Qt::WindowDoesNotAcceptFocus)) {
    // Showing the banner must never take the keyboard focus from the game: the
    // back-key tap has to reach the game's window.
    window_->setAttribute(Qt::WA_ShowWithoutActivating);
    window_->setWindowTitle(QStringLiteral("匹配提示"));
    window_->setGeometry(banner_geometry());
    label_ = new QLabel(QStringLiteral("🏀 扣篮! 🏀"), window_.get());
    label_->setAlignment(Qt::AlignCenter);
    label_->setFont(banner_font());
    // The label covers the whole window: its paint is the banner's.
    label_->installEventFilter(this);
    auto* layout = new QHBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_);
    paint(DARK_ORANGE);
    flash_timer_.setSingleShot(true);
    flash_timer_.setInterval(FLASH_INTERVAL_MS);
    connect(&flash_timer_, &QTimer::timeout, this, &AlertWindow::flash);
    hold_timer_.setSingleShot(true);
    hold_timer_.setTimerType(Qt::PreciseTimer);  // a coarse timer may end the hold early
    connect(&hold_timer_, &QTimer::timeout, this, [this] {
        if (hide_pending_) hide_now();
    });
}

AlertWindow::~AlertWindow() = default;

void AlertWindow::show() {
    hide_pending_ = false;
    if (is_showing_) return;
    is_showing_ = true;
    window_->show();
    flash();
}

void AlertWindow::flash() {
    if (!is_showing_) return;
    flash_state_ = !flash_state_;
    paint(flash_state_ ? DARK_ORANGE : ORANGE);
    flash_timer_.start();
}

void AlertWindow::show_held(int min_show_ms) {
    show();
    if (painted_) {
        // On screen already: a later reaction extends the hold from its own moment.
        hold_from_paint_ms_ = 0;
        hold_timer_.start(min_show_ms);
        return;
    }
    hold_from_paint_ms_ = min_show_ms;
    hold_timer_.start(min_show_ms + PAINT_WAIT_LIMIT_MS);
}

bool AlertWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == label_ && event->type() == QEvent::Paint && is_showing_ && !painted_) {
        painted_ = true;
        if (hold_from_paint_ms_ > 0) {
            hold_timer_.start(hold_from_paint_ms_ + ON_SCREEN_MARGIN_MS);
            hold_from_paint_ms_ = 0;
        }
    }
    return QObject::eventFilter(watched, event);
}

void AlertWindow::hide() {
    if (hold_timer_.isActive()) {
        hide_pending_ = true;
        return;
    }
    hide_now();
}

void AlertWindow::hide_now() {
    hide_pending_ = false;
    is_showing_ = false;
    painted_ = false;
    hold_from_paint_ms_ = 0;
    flash_timer_.stop();
    window_->hide();
}

void AlertWindow::paint(const QColor& colour) {
    background_ = colour;
    const QString name = colour.name(QColor::HexRgb).toUpper();
    window_->setStyleSheet(QStringLiteral("background-color: %1;").arg(name));
    label_->setStyleSheet(QStringLiteral("background-color: %1; color: white;").arg(name));
}

}  // namespace detection
