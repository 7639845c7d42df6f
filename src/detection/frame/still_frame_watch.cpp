/*
 * Turns the stream of grabbed frames into at most one standing warning about a still picture.
 * observe is a small state machine that carries uniformity, foreground state and the start of the
 * count from one grab to the next, so it has to see the frames in order. watch_still_frames passes
 * its transitions on to the performance record, the console and the view, and
 * end_still_frame_watch takes back a warning still raised, without a console line.
 */
#include "detection/frame/still_frame_watch.h"

#include <cstring>

#include "detection/engine_context.h"

namespace detection {

// An empty image counts as uniform. Rows are reached through ptr, so padding between them is never
// compared, and the first differing pixel ends the scan.
bool is_uniform(const cv::Mat& image) {
    if (image.empty()) return true;
    const std::size_t pixel_bytes = image.elemSize();
    const uchar* first = image.ptr<uchar>(0);
    for (int y = 0; y < image.rows; ++y) {
        const uchar* row = image.ptr<uchar>(y);
        for (int x = 0; x < image.cols; ++x) {
            if (std::memcmp(row + x * pixel_bytes, first, pixel_bytes) != 0) return false;
        }
    }
    return true;
}

StillFrameWatch::Change StillFrameWatch::observe(const cv::Mat& frame, const GrabIdentity& grab,
                                                 double now_s, bool game_in_front) {
    const bool unchanged = grab.unchanged;
    // The same pixels as before: as uniform as they were.
    const bool uniform = unchanged ? previous_uniform_ : is_uniform(frame);
    const bool previous_in_front = previous_in_front_;
    previous_uniform_ = uniform;
    previous_in_front_ = game_in_front;
    // Needs a frame that is both new and not uniform: a change from one flat colour to another
    // keeps the count running.
    if (!uniform && !unchanged) {
        counting_ = false;
        picture_since_s_ = now_s;
        if (!raised_) return Change::None;
        raised_ = false;
        return Change::Cleared;
    }
    // Stops the count but leaves raised_ alone, so a warning already shown stays until a real
    // picture arrives.
    if (!game_in_front) {
        counting_ = false;
        return Change::None;
    }
    // A new picture at 10.0 s that first repeats at 10.1 s, with the game in front both times,
    // counts from 10.0 and raises at the first grab from 13.0 s on.
    if (!counting_) {
        counting_ = true;
        // An unchanged picture has been there since it appeared, if the game
        // was in front then already; a uniform one counts from now.
        still_since_s_ = unchanged && !uniform && previous_in_front ? picture_since_s_ : now_s;
    }
    if (raised_ || now_s - still_since_s_ < STILL_FRAME_WARNING_S) return Change::None;
    raised_ = true;
    return Change::Raised;
}

void watch_still_frames(EngineContext& engine, StillFrameWatch& watch, const cv::Mat& frame,
                        const GrabIdentity& grab, double now_s) {
    EngineServices& s = engine.services;
    const bool game_in_front = !s.state.program_in_front.load(std::memory_order_relaxed);
    switch (watch.observe(frame, grab, now_s, game_in_front)) {
        case StillFrameWatch::Change::Raised:
            engine.performance.record_still_warning(PerformanceFigures::StillWarning::Raised);
            s.console.print_line(STILL_FRAME_WARNING);
            s.view.set_frame_warning(STILL_FRAME_WARNING);
            return;
        case StillFrameWatch::Change::Cleared:
            engine.performance.record_still_warning(PerformanceFigures::StillWarning::Cleared);
            s.console.print_line(STILL_FRAME_CLEARED);
            s.view.set_frame_warning({});
            return;
        case StillFrameWatch::Change::None:
            return;
    }
}

void end_still_frame_watch(EngineContext& engine, const StillFrameWatch& watch) {
    if (!watch.raised()) return;
    engine.services.view.set_frame_warning({});
    engine.performance.record_still_warning(PerformanceFigures::StillWarning::Cleared);
}

}  // namespace detection
