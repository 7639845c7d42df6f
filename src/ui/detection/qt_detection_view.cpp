/*
 * Moves calls from run threads onto the GUI thread: a setter packs its arguments into a closure
 * that post() queues to this object, and the closure looks up its widget only when it runs. The
 * status label is built from a base text plus up to three warning lines, and its tooltip from two
 * notes, all GUI-thread state. Run failures and the input-error dialog also share state between
 * threads, each under its own mutex: failures merge into one pending text, while a dialog's caller
 * waits until the box is closed or waiting is released. Score samples skip the queue and go
 * straight into a feed.
 */
#include "ui/detection/qt_detection_view.h"

#include <memory>
#include <utility>

#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

namespace detection {

QtDetectionView::QtDetectionView(DetectionWidgets widgets, QObject* parent)
    : QObject(parent), widgets_(std::move(widgets)) {}

QtDetectionView::~QtDetectionView() {
    release_blocked_dialogs();
}

// Qt drops calls still queued to this object when it is destroyed, which is why the closures can
// capture this.
template <typename Work>
void QtDetectionView::post(Work work) {
    // Queued even on the GUI thread, so that its own calls keep their order with
    // the calls that run threads posted before them.
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

// The label comes as a pointer to member, so its QPointer is read on the GUI thread when the work
// runs and a label deleted in the meantime reads as null.
void QtDetectionView::set_label_text(QPointer<QLabel> DetectionWidgets::*label, std::string text) {
    post([this, label, text = std::move(text)] {
        if (QLabel* target = (widgets_.*label).data()) {
            target->setText(QString::fromStdString(text));
        }
    });
}

void QtDetectionView::set_status_text(std::string text) {
    post([this, text = std::move(text)] {
        status_text_ = QString::fromStdString(text);
        show_status();
    });
}

// Acts at once instead of posting: a status text still in the queue is drawn later, with this
// warning already beneath it.
void QtDetectionView::set_status_warning(const QString& warning) {
    replace_warning(&QtDetectionView::status_warning_, warning);
}

void QtDetectionView::set_key_warning(const QString& warning) {
    replace_warning(&QtDetectionView::key_warning_, warning);
}

void QtDetectionView::set_frame_warning(std::string text) {
    post([this, text = std::move(text)] {
        replace_warning(&QtDetectionView::frame_warning_, QString::fromStdString(text));
    });
}

// Each non-empty warning brings its own leading newline, so the result can be appended to a status
// text as it is and found again at its end by replace_warning().
QString QtDetectionView::warning_lines() const {
    QString lines;
    for (const QString* warning : {&status_warning_, &key_warning_, &frame_warning_}) {
        if (!warning->isEmpty()) lines += QLatin1Char('\n') + *warning;
    }
    return lines;
}

void QtDetectionView::replace_warning(QString QtDetectionView::*warning, const QString& text) {
    // The label may have been written by others since (the control window's
    // own status texts): that text is kept, without the old warnings.
    if (QLabel* target = widgets_.status_label.data()) {
        status_text_ = target->text();
        // Must be built before the member changes, because it has to match what the label shows
        // now. With the label at "run\nA" and the old warning "A", the two characters "\nA" are
        // chopped, and a new warning "B" gives "run\nB". Without the chop the old line would stay
        // in the base text and warnings would pile up.
        const QString old_lines = warning_lines();
        if (!old_lines.isEmpty() && status_text_.endsWith(old_lines)) {
            status_text_.chop(old_lines.size());
        }
    }
    this->*warning = text;
    show_status();
}

void QtDetectionView::show_status() {
    if (QLabel* target = widgets_.status_label.data()) {
        target->setText(status_text_ + warning_lines());
    }
}
void QtDetectionView::set_fps_text(std::string text) {
    set_label_text(&DetectionWidgets::fps_label, std::move(text));
}
void QtDetectionView::set_fps_tooltip(std::string text) {
    post([this, text = std::move(text)] {
        if (widgets_.fps_label) widgets_.fps_label->setToolTip(QString::fromStdString(text));
    });
}
void QtDetectionView::set_status_tooltip(std::string text) {
    post([this, text = std::move(text)] {
        grab_mode_note_ = text;
        show_status_tooltip();
    });
}
void QtDetectionView::set_status_template_note(std::string text) {
    post([this, text = std::move(text)] {
        template_note_ = text;
        show_status_tooltip();
    });
}
// The newline goes in only between two non-empty notes, so either note alone stands without a
// blank line.
void QtDetectionView::show_status_tooltip() {
    if (!widgets_.status_label) return;
    std::string tooltip = grab_mode_note_;
    if (!template_note_.empty()) tooltip += (tooltip.empty() ? "" : "\n") + template_note_;
    widgets_.status_label->setToolTip(QString::fromStdString(tooltip));
}
void QtDetectionView::set_match_value_text(std::string text) {
    set_label_text(&DetectionWidgets::match_value_label, std::move(text));
}

void QtDetectionView::set_start_button_text(std::string text) {
    post([this, text = std::move(text)] {
        if (widgets_.start_btn) widgets_.start_btn->setText(QString::fromStdString(text));
    });
}

void QtDetectionView::set_start_button_state(ButtonState state) {
    post([this, state] {
        if (widgets_.start_btn) widgets_.start_btn->setEnabled(state == ButtonState::Enabled);
    });
}

void QtDetectionView::show_alert() {
    post([this] {
        if (widgets_.alert_window) widgets_.alert_window->show();
    });
}

void QtDetectionView::hide_alert() {
    post([this] {
        if (widgets_.alert_window) widgets_.alert_window->hide();
    });
}

// Uses the held show, so a hide_alert() queued right behind it waits for the hold to end instead
// of removing the banner at once.
void QtDetectionView::show_alert_for_reaction() {
    post([this] {
        if (widgets_.alert_window) widgets_.alert_window->show_held(ALERT_MIN_SHOW_MS);
    });
}

void QtDetectionView::set_alert_text(std::string text) {
    post([this, text = std::move(text)] {
        if (widgets_.alert_window)
            widgets_.alert_window->label().setText(QString::fromStdString(text));
    });
}

void QtDetectionView::show_run_failure(std::string text) {
    {
        const std::lock_guard lock(failure_mutex_);
        pending_failure_ = std::move(text);
        // A queued closure will read the newest text, so no second one is needed: three failures
        // before the GUI thread gets there cause one post, and the third text is shown.
        if (failure_post_pending_) return;
        failure_post_pending_ = true;
    }
    post([this] {
        std::string text;
        {
            // Text and flag change under one lock: a failure that arrives afterwards finds the
            // flag cleared and posts again, so its text is not left behind.
            const std::lock_guard lock(failure_mutex_);
            text = std::move(pending_failure_);
            failure_post_pending_ = false;
        }
        if (QLabel* label = widgets_.failure_label.data()) {
            label->setText(QStringLiteral("⚠ ") + QString::fromStdString(text));
            label->setVisible(!text.empty());
        }
    });
}

void QtDetectionView::clear_run_failure() {
    if (QLabel* label = widgets_.failure_label.data()) {
        label->clear();
        label->hide();
    }
}

// Runs on the calling thread without a post; the collected samples are fetched through
// take_score_samples().
void QtDetectionView::record_score(const ScoreSample& sample) {
    score_feed_.push(sample);
}

bool QtDetectionView::dialogs_released() const {
    const std::lock_guard lock(dialog_mutex_);
    return dialogs_released_;
}

void QtDetectionView::show_error_dialog(const std::string& message) {
    QMessageBox::critical(widgets_.dialog_parent.data(), QStringLiteral("输入错误"),
                          QString::fromStdString(message));
}

void QtDetectionView::show_input_error(std::string message) {
    if (QThread::currentThread() == thread()) {
        // Posting and waiting here would wait for ourselves.
        if (!dialogs_released()) show_error_dialog(message);
        return;
    }
    // Shared with the closure because the wait can end through release_blocked_dialogs() before
    // the closure has run, when a flag on this stack frame would be gone.
    auto closed = std::make_shared<bool>(false);  // guarded by dialog_mutex_
    post([this, message, closed] {
        // Checked again here, since the release may have come while this call was queued; no
        // dialog opens then, but the flag is still set.
        if (!dialogs_released()) show_error_dialog(message);
        {
            const std::lock_guard lock(dialog_mutex_);
            *closed = true;
        }
        // Several run threads may wait on this one condition, each for its own flag, so waking
        // just one could pick the wrong thread.
        dialog_closed_.notify_all();
    });
    std::unique_lock lock(dialog_mutex_);
    // The predicate is tested before sleeping, so a dialog closed before this line is reached does
    // not leave the thread waiting.
    dialog_closed_.wait(lock, [&] { return *closed || dialogs_released_; });
}

// Wakes every waiting caller but does not close a box that is already open. Nothing here resets
// the flag, so later input errors show no dialog.
void QtDetectionView::release_blocked_dialogs() {
    {
        const std::lock_guard lock(dialog_mutex_);
        dialogs_released_ = true;
    }
    dialog_closed_.notify_all();
}

void QtDetectionView::open_window(const std::string& name) {
    post([this, name] {
        if (widgets_.image_windows) widgets_.image_windows->open_window(name);
    });
}

void QtDetectionView::set_topmost(const std::string& name) {
    post([this, name] {
        if (widgets_.image_windows) widgets_.image_windows->set_topmost(name);
    });
}

void QtDetectionView::resize_window(const std::string& name, int width_px, int height_px) {
    post([this, name, width_px, height_px] {
        if (widgets_.image_windows)
            widgets_.image_windows->resize_window(name, width_px, height_px);
    });
}

// Copying a cv::Mat only shares its pixels, so the deep copy is made on the calling thread, before
// the call returns.
void QtDetectionView::show_image(const std::string& name, const cv::Mat& image) {
    // The caller may reuse or draw on its image after the call.
    post([this, name, copy = image.clone()] {
        if (widgets_.image_windows) widgets_.image_windows->show_image(name, copy);
    });
}

void QtDetectionView::destroy_window(const std::string& name) {
    post([this, name] {
        if (widgets_.image_windows) widgets_.image_windows->destroy_window(name);
    });
}

void QtDetectionView::destroy_all_windows() {
    post([this] {
        if (widgets_.image_windows) widgets_.image_windows->destroy_all_windows();
    });
}

}  // namespace detection
