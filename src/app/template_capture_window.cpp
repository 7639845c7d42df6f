/*
 * Shows the frozen frames one at a time, lets the user draw a crop on the shown one and hands that
 * crop to the save handler. Slider, marker strip, buttons and keys all lead to show_frame(), which
 * keeps index_, the picture, the strip and the label in step. Two kinds of scoring run beside
 * this. A zero-interval timer compares the frames with the template in use, slice by slice, for
 * the best-frame jump, and a delayed timer scores the current crop against the frames to suggest a
 * threshold. Both run on the window's own thread, so a long scoring call holds up input until it
 * returns.
 */
#include "app/template_capture_window.h"

#include <optional>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "app/basketball_theme.h"
#include "app/frame_crop_view.h"
#include "app/frame_marker_strip.h"
#include "app/template_save_choice.h"
#include "app/threshold_steps.h"
#include "app/threshold_suggestion_text.h"
#include "capture/frame_changes.h"
#include "common/console.h"
#include "ui/mat_image.h"
#include "ui/theme.h"
#include "ui/window_placement.h"

namespace app {
namespace {

constexpr int WINDOW_MARGIN_PX = 10;
constexpr int SPACING_PX = 5;
// How far the frame may shrink to keep the window off the region.
constexpr double MIN_VIEW_FRACTION = 0.3;
constexpr double VIEW_FRACTION_STEP = 0.05;
// This can end the shrinking before MIN_VIEW_FRACTION does: a view 640 px wide passes at 0.5 (320
// px) and stops at 0.45 (288 px).
constexpr int MIN_VIEW_WIDTH_PX = 320;
// Scoring waits until the crop has stopped moving for this long.
constexpr int SUGGESTION_DELAY_MS = 250;
// Page Up / Page Down step this many frames (0.1 s at the capture rate).
constexpr int PAGE_STEP_FRAMES = 10;
// Frames scored against the reference per turn of the event loop: one frame
// of 621x456 took 23 ms on a loaded 2-core machine (bench/threshold_figures),
// so input is handled between turns.
constexpr std::size_t SCORING_SLICE_FRAMES = 1;

// The object name is what findChild() and style sheet selectors go by, so renaming one can break
// code that looks the button up.
QPushButton* named_button(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

}  // namespace

// Builds the widgets first, then connects them, then shows the first frame, since show_frame()
// uses the view, slider, strip, label and suggestion timer. Frames are expected oldest first: the
// last one counts as the moment of the freeze.
TemplateCaptureWindow::TemplateCaptureWindow(std::vector<capture::CapturedFrame> frames,
                                             const QString& target_text, SaveHandler on_save)
    : QWidget(nullptr, Qt::Window), frames_(std::move(frames)), on_save_(std::move(on_save)) {
    // The window deletes itself after closing, so whoever keeps a pointer to it needs one that
    // notices, such as QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("template_capture"));
    setWindowTitle(QStringLiteral("截取模板"));
    setup_basketball_theme(this);
    // setStyleSheet() replaces the whole sheet, so the theme's text is put in front again. The id
    // selector keeps the background rule off the child widgets.
    setStyleSheet(styleSheet() + QStringLiteral("QWidget#template_capture { background: %1; }")
                                     .arg(QString::fromLatin1(ui::THEME_BACKGROUND)));

    const cv::Size size = frames_.empty() ? cv::Size() : frames_.back().image.size();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(WINDOW_MARGIN_PX, WINDOW_MARGIN_PX, WINDOW_MARGIN_PX,
                               WINDOW_MARGIN_PX);
    column->setSpacing(SPACING_PX);
    auto* hint = new QLabel(
        QStringLiteral("拖动滑块找到该释放的那一帧，再在画面上按住鼠标左键框选模板"), this);
    column->addWidget(hint);
    view_ = new FrameCropView(QSize(size.width, size.height), this);
    column->addWidget(view_, 0, Qt::AlignHCenter);

    auto* scrub = new QHBoxLayout;
    auto* best = named_button(QStringLiteral("最佳帧"), "best_frame_btn", this);
    best->setToolTip(
        QStringLiteral("跳到和当前模板最像的一帧；还没有模板时跳到冻结时的那一帧。\n"
                       "键盘: B 最佳帧，左右方向键逐帧，PageUp/PageDown 跳10帧，Home/End 首尾"));
    scrub->addWidget(best);
    auto* previous = named_button(QStringLiteral("上一帧"), "previous_frame_btn", this);
    auto* next = named_button(QStringLiteral("下一帧"), "next_frame_btn", this);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("frame_slider"));
    // Positions are zero-based: 15 frames give 0 to 14. The max keeps the range at 0 to 0 when
    // there are no frames.
    slider_->setRange(0, std::max(0, frame_count() - 1));
    frame_label_ = new QLabel(this);
    frame_label_->setObjectName(QStringLiteral("frame_label"));
    strip_ = new FrameMarkerStrip(frame_count(), this);
    // Computed once for all frames; jump_to_best_frame() reads the result back from the strip.
    strip_->set_changes(capture::frame_changes(frames_));
    auto* slider_column = new QVBoxLayout;
    slider_column->setSpacing(2);
    slider_column->addWidget(slider_);
    slider_column->addWidget(strip_);
    scrub->addWidget(previous);
    scrub->addLayout(slider_column, 1);
    scrub->addWidget(next);
    scrub->addWidget(frame_label_);
    column->addLayout(scrub);

    auto* info = new QHBoxLayout;
    crop_label_ = new QLabel(this);
    crop_label_->setObjectName(QStringLiteral("crop_label"));
    info->addWidget(crop_label_);
    info->addStretch(1);
    auto* target_label = new QLabel(QStringLiteral("保存到: ") + target_text, this);
    info->addWidget(target_label);
    column->addLayout(info);

    auto* suggestion_row = new QHBoxLayout;
    suggestion_label_ = new QLabel(QStringLiteral("框选模板后，这里会给出建议阈值"), this);
    suggestion_label_->setObjectName(QStringLiteral("suggestion_label"));
    suggestion_label_->setWordWrap(true);
    apply_suggestion_btn_ =
        named_button(QStringLiteral("使用建议阈值"), "apply_suggestion_btn", this);
    // Only update_suggestion() enables it, once there is a threshold and a handler to receive it.
    apply_suggestion_btn_->setEnabled(false);
    suggestion_row->addWidget(suggestion_label_, 1);
    suggestion_row->addWidget(apply_suggestion_btn_);
    column->addLayout(suggestion_row);
    suggestion_timer_ = new QTimer(this);
    suggestion_timer_->setSingleShot(true);
    suggestion_timer_->setInterval(SUGGESTION_DELAY_MS);
    connect(suggestion_timer_, &QTimer::timeout, this, [this] { update_suggestion(); });

    auto* actions = new QHBoxLayout;
    auto* save_button = named_button(QStringLiteral("保存模板"), "save_template_btn", this);
    auto* cancel = named_button(QStringLiteral("取消"), "cancel_capture_btn", this);
    save_choice_ = new TemplateSaveChoiceBox(this);
    // target_text is captured by copy, because the parameter is a reference that may not outlive
    // the constructor. Switching back from adding then restores the path.
    connect(save_choice_, &TemplateSaveChoiceBox::mode_changed, this,
            [target_label, target_text](TemplateSaveMode mode) {
                target_label->setText(mode == TemplateSaveMode::Add
                                          ? QStringLiteral("保存到: 新文件，加入当前分辨率的模板组")
                                          : QStringLiteral("保存到: ") + target_text);
            });
    actions->addWidget(save_choice_);
    actions->addStretch(1);
    actions->addWidget(save_button);
    actions->addWidget(cancel);
    column->addLayout(actions);

    connect(slider_, &QSlider::valueChanged, this, [this](int value) { show_frame(value); });
    connect(strip_, &FrameMarkerStrip::frame_picked, this,
            [this](int index) { show_frame(index); });
    scoring_timer_ = new QTimer(this);
    // An interval of 0 fires whenever the event loop has handled what was pending, so scoring
    // fills idle time. set_reference_template() starts this timer, not the constructor.
    scoring_timer_->setInterval(0);
    connect(scoring_timer_, &QTimer::timeout, this,
            [this] { score_reference_frames(SCORING_SLICE_FRAMES); });
    // Stepping past either end needs no check here, as show_frame() clamps the index.
    connect(previous, &QPushButton::clicked, this, [this] { show_frame(index_ - 1); });
    connect(next, &QPushButton::clicked, this, [this] { show_frame(index_ + 1); });
    connect(view_, &FrameCropView::crop_changed, this, [this] {
        update_crop_text();
        schedule_suggestion();
    });
    connect(best, &QPushButton::clicked, this, [this] { jump_to_best_frame(); });
    connect(apply_suggestion_btn_, &QPushButton::clicked, this, [this] {
        if (suggestion_ && suggestion_->threshold && apply_threshold_) {
            apply_threshold_(QString::fromStdString(format_threshold(*suggestion_->threshold)));
        }
    });
    connect(save_button, &QPushButton::clicked, this, [this] { save(); });
    connect(cancel, &QPushButton::clicked, this, [this] { close(); });

    show_frame(frame_count() - 1);  // the newest: the moment the player froze
    update_crop_text();
    // Last, because the fit depends on the size of the finished layout and its texts.
    place_clear_of_region();
}

TemplateCaptureWindow::~TemplateCaptureWindow() = default;

void TemplateCaptureWindow::place_clear_of_region() {
    // Over the region, the window would be in the frames a run decides (its
    // frozen frame holds the release picture); over the control window, it
    // hides the status. On a small screen the frame is shown smaller until
    // the window fits beside both, down to a size still fit for a crop.
    const QSize full = view_->size();
    std::optional<double> clear_of_control;
    for (double fraction = 1.0; fraction >= MIN_VIEW_FRACTION; fraction -= VIEW_FRACTION_STEP) {
        view_->fit_within(full * fraction);
        // The window must take its new size before the cover is tested, since the test looks at
        // the whole window and not just the frame.
        adjustSize();
        if (view_->width() < MIN_VIEW_WIDTH_PX) break;
        const ui::PlaceCover cover = ui::place_cover_beside_anchor(*this);
        if (cover == ui::PlaceCover::Nothing) {
            ui::place_beside_anchor(*this);
            return;
        }
        // Fractions run downwards, so the first one noted is the largest. If the control window
        // comes clear at 0.8 and the region never does, 0.8 is used after the loop.
        if (cover == ui::PlaceCover::OthersOnly && !clear_of_control) clear_of_control = fraction;
    }
    // No room beside both: the largest frame that leaves the control window
    // clear, else the full size.
    view_->fit_within(full * clear_of_control.value_or(1.0));
    adjustSize();
    ui::place_beside_anchor(*this);
}

void TemplateCaptureWindow::show_frame(int index) {
    // Also guards the clamp below, whose upper bound would be -1 without frames.
    if (frames_.empty()) return;
    // With 15 frames, -1 becomes 0 and 20 becomes 14.
    index_ = std::clamp(index, 0, frame_count() - 1);
    // Setting the slider emits valueChanged, which calls this method again with the same index.
    // There the slider already matches, so the recursion ends; without the comparison, it would
    // depend on the slider staying silent for an unchanged value.
    if (slider_->value() != index_) slider_->setValue(index_);  // comes back here once
    const capture::CapturedFrame& frame = frames_[static_cast<std::size_t>(index_)];
    view_->set_image(ui::to_qimage(frame.image));
    strip_->set_current(index_);
    update_frame_label();
    // The crop rectangle stays when the frame changes, but it now cuts out other pixels, so the
    // old suggestion no longer applies.
    if (view_->crop()) schedule_suggestion();
}

void TemplateCaptureWindow::update_frame_label() {
    const capture::CapturedFrame& frame = frames_[static_cast<std::size_t>(index_)];
    // Relative to the newest frame, so never positive while frames are in time order: the last
    // shows 0.000, one taken 0.1 s earlier -0.100.
    const double before_s = frame.timestamp_s - frames_.back().timestamp_s;
    QString score_text;
    // Scores are appended in frame order, so an index at or past the size has none yet and the
    // label leaves the score out. score_reference_frames() updates the label once it arrives.
    if (static_cast<std::size_t>(index_) < reference_scores_.size()) {
        score_text = QStringLiteral("  模板匹配度 %1")
                         .arg(reference_scores_[static_cast<std::size_t>(index_)], 0, 'f', 3);
    }
    frame_label_->setText(QStringLiteral("第 %1/%2 帧  %3 秒")
                              .arg(index_ + 1)
                              .arg(frame_count())
                              .arg(before_s, 0, 'f', 3) +
                          score_text);
}

// Scores of an earlier reference are thrown away, as scoring resumes from the length of that list
// and would otherwise mix two templates. A null or empty reference leaves scoring off, and the
// best-frame jump then goes by picture changes.
void TemplateCaptureWindow::set_reference_template(std::shared_ptr<const cv::Mat> reference) {
    reference_ = std::move(reference);
    reference_scores_.clear();
    strip_->set_scores({});
    if (reference_ && !reference_->empty() && !frames_.empty()) {
        scoring_timer_->start();
    } else {
        scoring_timer_->stop();
    }
}

// The number of scores held is also the index of the next frame to score. With 4 scores and a
// limit of 1, frame 4 is done and the list grows to 5; a limit above what remains is cut to the
// frame count.
void TemplateCaptureWindow::score_reference_frames(std::size_t max_frames) {
    const std::size_t from = reference_scores_.size();
    const std::size_t to = std::min(frames_.size(), from + max_frames);
    if (!reference_ || from >= to) {
        scoring_timer_->stop();
        return;
    }
    try {
        // Copying the slice is cheap: cv::Mat copies share their pixels.
        const std::vector<capture::CapturedFrame> slice(
            frames_.begin() + static_cast<std::ptrdiff_t>(from),
            frames_.begin() + static_cast<std::ptrdiff_t>(to));
        const std::vector<double> scores = capture::score_frames(slice, *reference_);
        reference_scores_.insert(reference_scores_.end(), scores.begin(), scores.end());
    } catch (const std::exception& e) {
        common::stdout_console().print_line(std::string("模板匹配出错: ") + e.what());
        // Dropping the reference keeps later turns from repeating the error, and further
        // best-frame jumps then go by picture changes.
        reference_.reset();
        reference_scores_.clear();
        scoring_timer_->stop();
        strip_->set_scores({});
        return;
    }
    strip_->set_scores(reference_scores_);
    if (reference_scored()) scoring_timer_->stop();
    // The label needs a refresh only if the shown frame was in this slice.
    if (static_cast<std::size_t>(index_) < to && static_cast<std::size_t>(index_) >= from) {
        update_frame_label();  // with its score now
    }
}

// Set this before a suggestion is made: the apply button's state is only worked out in
// update_suggestion(), so a handler set later does not enable it until the next one.
void TemplateCaptureWindow::set_threshold_handler(std::function<void(const QString&)> apply) {
    apply_threshold_ = std::move(apply);
}

// Goes to the best match of the reference, or without one to the largest change. When neither
// yields a frame, it shows the newest.
void TemplateCaptureWindow::jump_to_best_frame() {
    if (frames_.empty()) return;
    if (!reference_ || reference_->empty()) {
        // A first template: the release picture is the frame that changed
        // most before the freeze key (pressed after the release).
        const auto changed = capture::largest_change_before_last(strip_->changes());
        show_frame(changed ? static_cast<int>(*changed) : frame_count() - 1);
        return;
    }
    // Asked for at once: what the slices have not scored yet is scored now.
    if (!reference_scored()) score_reference_frames(frames_.size());
    if (!reference_scored()) {
        show_frame(frame_count() - 1);  // the scoring failed
        return;
    }
    const auto best = capture::best_frame(reference_scores_);
    show_frame(best ? static_cast<int>(*best) : frame_count() - 1);
}

void TemplateCaptureWindow::schedule_suggestion() {
    suggestion_timer_->start();  // restarts while the crop keeps moving
}

// The crop is treated as the new template and the shown frame as the one to release on; the other
// frames' scores tell how well a threshold can separate it.
void TemplateCaptureWindow::update_suggestion() {
    suggestion_timer_->stop();
    // Cleared first, so that a missing crop or a failed scoring cannot leave the previous crop's
    // threshold on offer.
    suggestion_.reset();
    const cv::Mat crop = cropped();
    if (!crop.empty()) {
        try {
            const std::vector<double> scores = capture::score_frames(frames_, crop);
            suggestion_ = capture::suggest_threshold(scores, static_cast<std::size_t>(index_));
        } catch (const std::exception& e) {
            common::stdout_console().print_line(std::string("计算建议阈值出错: ") + e.what());
        }
    }
    suggestion_label_->setText(suggestion_text());
    // A suggestion may come without a threshold; its text is still shown, but there is nothing to
    // apply.
    apply_suggestion_btn_->setEnabled(suggestion_ && suggestion_->threshold && apply_threshold_);
}

QString TemplateCaptureWindow::suggestion_text() const {
    if (!suggestion_) return QStringLiteral("框选模板后，这里会给出建议阈值");
    const capture::ThresholdSuggestion& s = *suggestion_;
    SuggestionWording wording;
    // Frame indices are zero-based here and one-based on screen, as in the frame label:
    // release_index 11 reads as frame 12.
    wording.release_note = QStringLiteral("（第 %1 帧）").arg(s.release_index + 1);
    if (s.same_first != s.same_last) {
        // The release picture held: a run reacts on its first frame.
        wording.release_note =
            QStringLiteral("（第 %1 帧；第 %2–%3 帧画面相同，识别会在第 %2 帧松键）")
                .arg(s.release_index + 1)
                .arg(s.same_first + 1)
                .arg(s.same_last + 1);
    }
    if (s.best_other_index) {
        wording.other_note = QStringLiteral("（第 %1 帧）").arg(*s.best_other_index + 1);
    }
    // Another frame counts as the same picture when its score is at most SAME_PICTURE_SCORE below
    // the release frame's. The advice differs because changing frames cannot help then, only a
    // different crop can.
    const bool same_picture_elsewhere =
        s.best_other_index && s.best_other_score >= s.release_score - capture::SAME_PICTURE_SCORE;
    wording.no_separation_advice =
        same_picture_elsewhere
            // Another frame of the same picture: no other frame of it helps.
            ? QStringLiteral(
                  "第 %1 帧的框选部分和所选帧一模一样，换成这一画面的哪一帧都一样。"
                  "请只框选出手时才出现的部分（更小的框），或选出手前后画面不同的一帧")
                  .arg(*s.best_other_index + 1)
            : QStringLiteral("换一帧或框选力度条更有特点的部分");
    return app::suggestion_text(s, wording);
}

void TemplateCaptureWindow::set_crop(const QRect& frame_px) {
    view_->set_crop(frame_px);
}

std::optional<QRect> TemplateCaptureWindow::crop() const {
    return view_->crop();
}

// Returns an empty Mat when there is no crop or no frame, which callers test for. The rectangle is
// in frame pixels and must lie inside the shown image, or OpenCV throws.
cv::Mat TemplateCaptureWindow::cropped() const {
    const auto area = view_->crop();
    if (!area || frames_.empty()) return {};
    const cv::Mat& image = frames_[static_cast<std::size_t>(index_)].image;
    // Taking a rectangle of a Mat only refers to the frame's pixels. The clone gives the crop its
    // own memory, so it stays valid without the frame and changes to it do not reach the frame.
    return image(cv::Rect(area->x(), area->y(), area->width(), area->height())).clone();
}

// Runs on each crop change, which also replaces the reminder that save() may have put into this
// label.
void TemplateCaptureWindow::update_crop_text() {
    const auto area = view_->crop();
    crop_label_->setText(area ? QStringLiteral("裁剪区域: %1x%2 (X=%3, Y=%4)")
                                    .arg(area->width())
                                    .arg(area->height())
                                    .arg(area->x())
                                    .arg(area->y())
                              : QStringLiteral("裁剪区域: 未选择（在画面上拖动鼠标）"));
}

void TemplateCaptureWindow::save() {
    const cv::Mat crop = cropped();
    if (crop.empty()) {
        crop_label_->setText(QStringLiteral("请先在画面上框选模板区域"));
        return;
    }
    // Closes only when the handler reports success; after a failure the frames and the crop stay
    // for another try.
    if (on_save_ && on_save_(crop)) close();
}

// The save handler asks for this while it runs, which is before close(), so the choice box still
// exists.
TemplateSaveChoice TemplateCaptureWindow::save_choice() const {
    return save_choice_->choice();
}

// Reached only by keys the focused child did not use. A focused slider handles arrows and paging
// itself, and its valueChanged leads to show_frame() as well.
void TemplateCaptureWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left) {
        show_frame(index_ - 1);
    } else if (event->key() == Qt::Key_Right) {
        show_frame(index_ + 1);
    } else if (event->key() == Qt::Key_PageUp) {
        // The clamp in show_frame() covers the ends: from index 4 this asks for -6 and shows frame
        // 0.
        show_frame(index_ - PAGE_STEP_FRAMES);
    } else if (event->key() == Qt::Key_PageDown) {
        show_frame(index_ + PAGE_STEP_FRAMES);
    } else if (event->key() == Qt::Key_Home) {
        show_frame(0);
    } else if (event->key() == Qt::Key_End) {
        show_frame(frame_count() - 1);
    } else if (event->key() == Qt::Key_B) {
        jump_to_best_frame();
    } else {
        QWidget::keyPressEvent(event);
    }
}

void TemplateCaptureWindow::closeEvent(QCloseEvent* event) {
    // Saving, cancelling and the title bar all come through here, so listeners need just this
    // signal. It is emitted before the base class handles the event, while the window and its
    // contents are still whole.
    emit closed();
    QWidget::closeEvent(event);
}

}  // namespace app
