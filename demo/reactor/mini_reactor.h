#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include <opencv2/core.hpp>

#include "platform/desktop_rect.h"

namespace meter_reactor {

inline constexpr double DEFAULT_THRESHOLD = 0.90;
inline constexpr int DEFAULT_PACE_MS = 10;
inline constexpr int DEFAULT_COOLDOWN_MS = 500;
inline constexpr int DEFAULT_TAP_MS = 50;
// Two pyrDown steps: a quarter of the size each way, about 1 ms per match for
// the demo region instead of about 40 ms at full resolution.
inline constexpr int DEFAULT_MATCH_LEVEL = 2;

// The image after `level` pyrDown steps (level 0: the image itself).
cv::Mat pyramid_level(const cv::Mat& image, int level);

// 1 - the smallest TM_SQDIFF_NORMED value of the template over the frame.
double match_score(const cv::Mat& frame_bgr, const cv::Mat& template_bgr);

struct ReactorOptions {
    platform::DesktopRect region;
    cv::Mat template_bgr;
    double threshold = DEFAULT_THRESHOLD;
    int pace_ms = DEFAULT_PACE_MS;  // at most one grab per pace
    int cooldown_ms = DEFAULT_COOLDOWN_MS;
    int tap_ms = DEFAULT_TAP_MS;            // back key held this long
    int match_level = DEFAULT_MATCH_LEVEL;  // frame and template both reduced this often
    char back_key = 'w';
    std::optional<char> release_key;  // released after a match when held down
    int swallow_ms = 0;               // then its events are swallowed this long (0: not at all)
};

struct ReactorStats {
    long frames = 0;
    int matches = 0;
    double best_score = 0.0;
};

// A miniature of meterlock's reaction path, with none of its windows: grab the
// region, score it against the template at the match level, and
// on a score at or above the threshold, outside the cooldown, tap the back key
// through platform::Input and let go of the release key when it is down. It
// shows the floor of the measurement path: grab, match and inject, nothing else.
class MiniReactor {
  public:
    // Opens the grabber and the input; throws platform::PlatformError without
    // a display.
    explicit MiniReactor(ReactorOptions options);
    ~MiniReactor();
    MiniReactor(const MiniReactor&) = delete;
    MiniReactor& operator=(const MiniReactor&) = delete;
    MiniReactor(MiniReactor&&) = delete;
    MiniReactor& operator=(MiniReactor&&) = delete;

    // Grabs and reacts until `stop` is true; a pending back-key release is
    // sent before returning.
    void run(const std::atomic<bool>& stop);

    ReactorStats stats() const { return stats_; }

  private:
    struct Devices;

    ReactorOptions options_;
    cv::Mat reduced_template_;
    std::unique_ptr<Devices> devices_;
    ReactorStats stats_;
};

}  // namespace meter_reactor
