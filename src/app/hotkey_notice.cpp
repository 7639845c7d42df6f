/*
 * Keeps one frameless window for its whole life and reuses it for every notice. Showing a text
 * restyles, resizes and places the window before it becomes visible, then starts the timer that
 * hides it. The window has no Qt parent, so the unique pointer owns it, and the label and layout
 * go with it.
 */
#include "app/hotkey_notice.h"

#include <algorithm>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QWidget>

#include "ui/theme.h"

namespace app {
namespace {

constexpr int PADDING_PX = 12;
constexpr int MAX_TEXT_WIDTH_PX = 520;

// Top centre of the primary screen, at the window's own size.
void place_at_top_centre(QWidget& window) {
    // The size must be settled first, since centring uses the width: a 320 wide window on a 1920
    // wide screen lands 800 from its left edge.
    window.adjustSize();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->geometry();
    // TOP_PX counts physical pixels while move takes logical ones: at a ratio of 1.25, 20 becomes
    // 16.
    window.move(area.x() + (area.width() - window.width()) / 2,
                area.y() + qRound(HotkeyNotice::TOP_PX / screen->devicePixelRatio()));
}

}  // namespace

HotkeyNotice::HotkeyNotice(QObject* parent)
    : QObject(parent),
      window_(std::make_unique<QWidget>(
          nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                       Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput)) {
    // The game keeps the keyboard: a back-key tap must reach its window.
    window_->setAttribute(Qt::WA_ShowWithoutActivating);
    window_->setWindowTitle(QStringLiteral("热键提示"));
    label_ = new QLabel(window_.get());
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    QFont font;
    font.setFamilies(ui::text_font_families());
    font.setPointSize(ui::BASE_POINT_SIZE + 2);
    font.setBold(true);
    label_->setFont(font);
    auto* layout = new QHBoxLayout(window_.get());
    layout->setContentsMargins(PADDING_PX, PADDING_PX / 2, PADDING_PX, PADDING_PX / 2);
    layout->addWidget(label_);
    hide_timer_.setSingleShot(true);
    connect(&hide_timer_, &QTimer::timeout, window_.get(), &QWidget::hide);
}

// Defined here because the header only forward-declares QWidget, and the unique pointer needs the
// complete type to delete it.
HotkeyNotice::~HotkeyNotice() = default;

void HotkeyNotice::show_text(const QString& text, Tone tone) {
    const QString accent =
        QString::fromLatin1(tone == Tone::Done ? ui::THEME_ORANGE : ui::THEME_ERROR_FIELD);
    // A label is a QWidget too, so without its own rule it would get a second border.
    window_->setStyleSheet(QStringLiteral("QWidget { background: %1; border: 2px solid %2; }"
                                          "QLabel { border: none; color: %3; }")
                               .arg(QString::fromLatin1(ui::THEME_BACKGROUND), accent,
                                    QString::fromLatin1(ui::THEME_TEXT)));
    label_->setText(text);
    // One line while it fits; longer texts wrap at the widest line allowed.
    const int text_width_px = label_->fontMetrics().horizontalAdvance(text) + 2;
    // A text 300 pixels wide gets 302; one of 900 gets 520 and wraps.
    label_->setFixedWidth(std::min(text_width_px, MAX_TEXT_WIDTH_PX));
    place_at_top_centre(*window_);
    window_->show();
    window_->raise();
    // Starting a running timer restarts it, so a new text gets its full time.
    hide_timer_.start(SHOW_MS);
}

bool HotkeyNotice::is_showing() const {
    return window_->isVisible();
}

QString HotkeyNotice::text() const {
    return label_->text();
}

}  // namespace app
