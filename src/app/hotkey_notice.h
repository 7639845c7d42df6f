#pragma once

#include <memory>

#include <QObject>
#include <QString>
#include <QTimer>

class QLabel;
class QWidget;

namespace app {

// What a global hotkey did, said over the game: a small always-on-top window at
// the top centre of the primary screen that takes neither the focus nor the
// mouse, shown for a moment. Not the match banner, which means a reaction.
class HotkeyNotice final : public QObject {
    Q_OBJECT

  public:
    static constexpr int SHOW_MS = 1800;
    static constexpr int TOP_PX = 20;

    enum class Tone { Done, Refused };

    explicit HotkeyNotice(QObject* parent = nullptr);
    ~HotkeyNotice() override;
    HotkeyNotice(const HotkeyNotice&) = delete;
    HotkeyNotice& operator=(const HotkeyNotice&) = delete;

    // Shows `text` for SHOW_MS, replacing what shows.
    void show_text(const QString& text, Tone tone);

    bool is_showing() const;
    QString text() const;
    QWidget& window() const { return *window_; }

  private:
    std::unique_ptr<QWidget> window_;  // top-level: no Qt parent owns it
    QLabel* label_ = nullptr;          // owned by window_
    QTimer hide_timer_;
};

}  // namespace app
