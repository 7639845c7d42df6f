#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <opencv2/core.hpp>

#include "detection/template_set.h"
#include "platform/desktop_rect.h"

namespace detection {

// In-process timestamps (Clock seconds) of one frame on its way to the back
// key; 0 for a step not reached. The stages between them add up to the whole
// in-process latency: grab, queue wait, match, hand-over to the reacting
// thread, key send (see stage_times.h); the last stamp closes the reaction as
// the game sees it, with the held keys let go.
struct StageTimes {
    double grab_start_s = 0.0;      // grabbing began, or the picture's present time where known
    double grabbed_s = 0.0;         // grabbed and converted
    double taken_s = 0.0;           // a worker took it off the frame queue
    double decided_s = 0.0;         // the matcher decided it
    double reaction_start_s = 0.0;  // the reacting thread began the reaction
    double key_down_s = 0.0;        // the back key's key-down went out
    // The reaction's last key-up went out: that of the last held action key
    // released, or the back key's when none was held (after its hold).
    double keys_released_s = 0.0;
};

// What the grab loop learned of a grab by comparing it with the grab before
// it, every byte (see GrabSequence in frame/repeated_frame.h). Grabs of one
// picture share its number, the number of its first grab in the run; a grab
// that differs in any byte starts a new number. Frames with the same number
// hold the same pixels, even when frames between them were dropped.
struct GrabIdentity {
    bool unchanged = false;  // the same pixels as the run's grab before it
    std::uint64_t picture_id = 0;
};

// One grabbed frame. `original` is 8-bit BGR, region-sized, continuous; it is
// never changed once the frame is built, so the record may be shared between
// threads without copying the pixels.
struct FrameData {
    cv::Mat original;
    // Clock seconds at which the screen showed the picture where the screen
    // tells it (Desktop Duplication's present time), else at which the frame
    // was converted.
    double timestamp = 0.0;
    platform::DesktopRect region;  // read once from the region texts at the start of a run
    StageTimes stages;
    GrabIdentity grab;
};

// Left, top, right, bottom of a match in frame pixels.
struct ImageRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const ImageRect&) const = default;
};

// A point on the virtual desktop.
struct ScreenPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// The outcome of matching one frame. In the not-found form (`match_found`
// false) `img_rel_coords` and `screen_coords` carry no meaning.
struct MatchResult {
    bool match_found = false;
    // The score, at most 1. When `score_exact` is false the matcher only proved
    // the frame far below the threshold (never a match), and max_val is the
    // bound it proved: every window scores below it.
    double max_val = 0.0;
    ImageRect img_rel_coords;
    ScreenPoint screen_coords;  // top-left of the match on the desktop
    FrameData frame_data;
    int thread_id = 0;
    bool score_exact = true;
    // The worker that found the match has reacted to it already (the pipeline
    // reacts where the match is found); the result-display thread reacts only
    // to found results that nobody reacted to.
    bool reacted = false;
    // The template the frame was matched with, for an exact score computed
    // later (the status report) of a frame that was only decided.
    std::shared_ptr<const cv::Mat> matched_template;
    // The set the frame was decided against and the template of the result in
    // it (the one that matched, else the best-scoring one). nullptr for a
    // result decided against a single image.
    std::shared_ptr<const TemplateSet> templates;
    std::size_t template_index = 0;
    // What the frame proved about each template of `templates` (set_decision.h).
    TemplateProofs proofs{};
};

// The name of the result's template when the run watches more than one, for
// the lines that say which template matched; empty with a single template, so
// that a one-template run reports exactly as before.
inline std::string template_name_of(const MatchResult& result) {
    if (!result.templates || result.templates->size() < 2) return {};
    if (result.template_index >= result.templates->size()) return {};
    return (*result.templates)[result.template_index].name;
}

}  // namespace detection
