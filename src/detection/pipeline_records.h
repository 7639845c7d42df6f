#pragma once

#include <opencv2/core.hpp>

namespace detection {

// A detection region in virtual-desktop pixels, read once from the region texts
// at the start of a run.
struct Region {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Region&) const = default;
};

// One grabbed frame. `original` is 8-bit BGR, region-sized, continuous; it is
// never changed once the frame is built, so the record may be shared between
// threads without copying the pixels.
struct FrameData {
    cv::Mat original;
    double timestamp = 0.0;  // wall-clock seconds at which the frame was converted
    Region region;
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
    double max_val = 0.0;  // the score, at most 1
    ImageRect img_rel_coords;
    ScreenPoint screen_coords;  // top-left of the match on the desktop
    FrameData frame_data;
    int thread_id = 0;
};

}  // namespace detection
