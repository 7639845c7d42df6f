#pragma once

#include <QObject>
#include <QString>

namespace ui {

// A text of the application state that several widgets edit and several
// watchers observe (the threshold, the region texts). Every write notifies the
// watchers, even when the text does not change. GUI thread only.
class TextVariable : public QObject {
    Q_OBJECT
  public:
    explicit TextVariable(QString text = {}, QObject* parent = nullptr)
        : QObject(parent), text_(std::move(text)) {}

    const QString& text() const { return text_; }
    void set_text(const QString& text) {
        text_ = text;
        emit written(text_);
    }

  signals:
    void written(const QString& text);

  private:
    QString text_;
};

}  // namespace ui
