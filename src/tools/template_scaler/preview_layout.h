#pragma once

namespace template_scaler {

// A surface narrower or lower than this is not laid out yet; the fallback size
// stands in for it.
inline constexpr int MIN_LAID_OUT_SURFACE_PX = 10;
inline constexpr int FALLBACK_SURFACE_WIDTH_PX = 600;
inline constexpr int FALLBACK_SURFACE_HEIGHT_PX = 400;
inline constexpr int SIZE_TEXT_GAP_PX = 20;

// Where the preview surface draws an image: scaled to fit the surface (enlarged
// if small), centred, with its size text centred 20 px below it. All values in
// surface pixels.
struct PreviewLayout {
    int surface_width_px = 0;
    int surface_height_px = 0;
    int image_x_px = 0;
    int image_y_px = 0;
    int image_width_px = 0;
    int image_height_px = 0;
    int text_center_x_px = 0;
    int text_center_y_px = 0;
};

// Image sizes must be positive. The fitted sizes are truncated, but never below
// one pixel, so that a very flat image still shows as a line.
PreviewLayout layout_preview(int image_width_px, int image_height_px, int surface_width_px,
                             int surface_height_px);

}  // namespace template_scaler
