#pragma once

#include <opencv2/core.hpp>

#include "detection/pipeline_records.h"

namespace detection {

// A region whose grabs stay one colour, or do not change at all, for this
// long while the game is in front is most likely not showing the game: an
// exclusive full-screen game is not in the desktop's picture, and the grab
// returns black or the desktop without any error.
inline constexpr double STILL_FRAME_WARNING_S = 3.0;

inline constexpr const char* STILL_FRAME_WARNING =
    "检测区域画面无变化：游戏可能处于独占全屏，请改用无边框窗口或窗口模式";
inline constexpr const char* STILL_FRAME_CLEARED = "检测区域画面已恢复变化";

// Watches the grabs of one run for a still picture. Used by one thread.
class StillFrameWatch {
  public:
    enum class Change { None, Raised, Cleared };

    // One grabbed frame at now_s; `grab` says whether it repeats the grab
    // before it (compared once by the grab loop). `game_in_front`: the
    // program's own windows are not in the foreground; a still picture while
    // the user looks at this program is nothing to warn about, and restarts
    // the count.
    Change observe(const cv::Mat& frame, const GrabIdentity& grab, double now_s,
                   bool game_in_front);

    bool raised() const { return raised_; }

  private:
    bool previous_uniform_ = false;
    double still_since_s_ = 0.0;
    double picture_since_s_ = 0.0;  // when the latest new picture came
    bool previous_in_front_ = false;
    bool counting_ = false;
    bool raised_ = false;
};

struct EngineContext;

// Feeds one frame of the run to the watch and says what changed: the console
// line and the view's frame warning ("" clears it). The game counts as in front
// while the program's own windows are not (DetectionState::program_in_front).
void watch_still_frames(EngineContext& engine, StillFrameWatch& watch, const cv::Mat& frame,
                        const GrabIdentity& grab, double now_s);
// At the end of a run: a warning still shown is taken back.
void end_still_frame_watch(EngineContext& engine, const StillFrameWatch& watch);

// Whether every pixel of the image has the same value in every channel.
bool is_uniform(const cv::Mat& image);

}  // namespace detection
