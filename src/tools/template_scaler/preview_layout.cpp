#include "tools/template_scaler/preview_layout.h"

#include <algorithm>

namespace template_scaler {

PreviewLayout layout_preview(int image_width_px, int image_height_px, int surface_width_px,
                             int surface_height_px) {
    PreviewLayout layout;
    if (surface_width_px < MIN_LAID_OUT_SURFACE_PX || surface_height_px < MIN_LAID_OUT_SURFACE_PX) {
        surface_width_px = FALLBACK_SURFACE_WIDTH_PX;
        surface_height_px = FALLBACK_SURFACE_HEIGHT_PX;
    }
    layout.surface_width_px = surface_width_px;
    layout.surface_height_px = surface_height_px;

    const double scale = std::min(static_cast<double>(surface_width_px) / image_width_px,
                                  static_cast<double>(surface_height_px) / image_height_px);
    layout.image_width_px = std::max(1, static_cast<int>(image_width_px * scale));
    layout.image_height_px = std::max(1, static_cast<int>(image_height_px * scale));
    // The fitted image never exceeds the surface, so these halves are not negative.
    layout.image_x_px = (surface_width_px - layout.image_width_px) / 2;
    layout.image_y_px = (surface_height_px - layout.image_height_px) / 2;
    layout.text_center_x_px = surface_width_px / 2;
    layout.text_center_y_px = layout.image_y_px + layout.image_height_px + SIZE_TEXT_GAP_PX;
    return layout;
}

}  // namespace template_scaler
