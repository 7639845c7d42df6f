#pragma once

#include <memory>

#include <QColor>
#include <QObject>
#include <QTimer>

class QLabel;
class QWidget;

namespace detection {

// The match banner: a small undecorated always-on-top window near the top-right
// corner of the primary screen that flashes "🏀 扣篮! 🏀" while a match shows.
// Created once with the control window; GUI thread only (run threads post
// show and hide through the detection view).
class AlertWindow final : public QObject {
    Q_OBJECT

  public:
    static constexpr int WIDTH_PX = 200;
    static constexpr int HEIGHT_PX = 100;
    static constexpr int RIGHT_MARGIN_PX = 220;  // from the screen's right edge to x
    static constexpr int TOP_PX = 20;
    static constexpr int FLASH_INTERVAL_MS = 500;
    static constexpr int FONT_SIZE_PT = 14;
    static constexpr int PAINT_WAIT_LIMIT_MS = 1000;
    // Added to a hold counted from the paint: the painted picture reaches the
    // screen a moment after the paint (the flush to the window system), and
    // the promised time must hold as a player sees it.
    static constexpr int ON_SCREEN_MARGIN_MS = 20;

    explicit AlertWindow(QObject* parent = nullptr);
    AlertWindow(const AlertWindow&) = delete;
    AlertWindow& operator=(const AlertWindow&) = delete;
    AlertWindow(AlertWindow&&) = delete;
    AlertWindow& operator=(AlertWindow&&) = delete;
    ~AlertWindow() override;

    // Makes the banner visible and starts the flashing; nothing if it shows.
    void show();
    // Shows the banner and keeps it on screen for at least min_show_ms: a
    // hide() within that time takes effect when it has passed (unless a show
    // comes first). The time counts from the banner's first paint after it was
    // shown, not from the call: a busy GUI thread or the window system may put
    // the picture on screen a good while after show(). Should no paint come, the
    // banner goes at the latest PAINT_WAIT_LIMIT_MS after the hold would have
    // ended.
    void show_held(int min_show_ms);
    // Swaps the colour and, while the banner shows, comes back in 500 ms.
    void flash();
    void hide();

    bool is_showing() const noexcept { return is_showing_; }
    bool flash_state() const noexcept { return flash_state_; }
    QColor background() const { return background_; }
    QWidget& window() const { return *window_; }
    QLabel& label() const { return *label_; }
    // The next flash is pending.
    bool flash_pending() const { return flash_timer_.isActive(); }
    // A hide waits for the end of a held show.
    bool hide_pending() const { return hide_pending_; }
    // Painted since it was last shown: its picture is on the screen.
    bool painted() const noexcept { return painted_; }
    // What remains of the hold, in ms; -1 when none runs.
    int hold_remaining_ms() const {
        return hold_timer_.isActive() ? hold_timer_.remainingTime() : -1;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void paint(const QColor& colour);
    void hide_now();

    std::unique_ptr<QWidget> window_;  // top-level: no Qt parent owns it
    QLabel* label_ = nullptr;          // owned by window_
    // One timer for the alternation: a banner hidden and shown again within
    // 500 ms restarts it instead of running a second alternation beside the first.
    QTimer flash_timer_;
    // Ends a held show; a hide asked for meanwhile happens then.
    QTimer hold_timer_;
    bool hide_pending_ = false;
    // The hold of the last show_held starts at the next paint (the banner was
    // not yet on screen when it was asked for).
    int hold_from_paint_ms_ = 0;
    bool painted_ = false;
    QColor background_;
    bool flash_state_ = false;
    bool is_showing_ = false;
};

}  // namespace detection
