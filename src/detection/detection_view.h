#pragma once

#include <string>

#include "detection/image_windows_view.h"
#include "detection/report/score_sample.h"

namespace detection {

enum class ButtonState { Enabled, Disabled };

// The control window as detection sees it. Run control calls it on the GUI
// thread; the detection threads call it from their own threads. An
// implementation carries every call out on the GUI thread, in the order of the
// calls, with the values given (texts are passed by value for that reason).
class DetectionView : public ImageWindows {
  public:
    virtual void set_status_text(std::string text) = 0;          // status_label
    virtual void set_fps_text(std::string text) = 0;             // fps_label
    virtual void set_fps_tooltip(std::string text) = 0;          // fps_label's tooltip
    virtual void set_match_value_text(std::string text) = 0;     // match_value_label
    virtual void set_start_button_text(std::string text) = 0;    // start_btn
    virtual void set_start_button_state(ButtonState state) = 0;  // start_btn enabled or not

    // The match banner (AlertWindow).
    virtual void show_alert() = 0;
    virtual void hide_alert() = 0;

    // The modal error dialog titled "输入错误". Blocks the calling thread until
    // the user dismisses it (or until release_blocked_dialogs).
    virtual void show_input_error(std::string message) = 0;

    // Closing: every caller blocked in show_input_error returns now, and later
    // calls return at once, so that the GUI thread can join the detection
    // threads without waiting for a dialog that it would have to show itself.
    virtual void release_blocked_dialogs() = 0;

    // The banner after an accepted match: it stays at least a moment
    // (ALERT_MIN_SHOW_MS) whatever hide follows, so that a short match is seen.
    virtual void show_alert_for_reaction() { show_alert(); }
    // The banner's text from the next show on ("🏀 扣篮! 🏀", or the name of
    // the further template that reacted).
    virtual void set_alert_text(std::string /*text*/) {}

    // A failure of a run that the console reports while the run goes on
    // (template not loaded, grab failures, a key that could not be sent). The
    // window shows the latest one; repeated calls may be merged.
    virtual void show_run_failure(std::string /*text*/) {}

    // The status line's tooltip: how the run grabs (see grab_trigger.h).
    virtual void set_status_tooltip(std::string /*text*/) {}
    // A second line of that tooltip: which template of the set last reacted.
    virtual void set_status_template_note(std::string /*text*/) {}

    // The warning that the region's picture is still (see still_frame_watch.h),
    // shown with the status until cleared with an empty text.
    virtual void set_frame_warning(std::string /*text*/) {}

    // Every result and every accepted match, for the live score plot. Called by
    // the threads that consume results, at their rate: an implementation only
    // queues the sample (no post per call, never a wait on the GUI thread).
    virtual void record_score(const ScoreSample& /*sample*/) {}
};

inline constexpr int ALERT_MIN_SHOW_MS = 600;

}  // namespace detection
