#include "tools/template_scaler/preview_layout.h"

#include <gtest/gtest.h>

namespace template_scaler {
namespace {

TEST(LayoutPreview, FitsCentresAndPutsTheSizeTextBelow) {
    struct Case {
        int image_w, image_h, surface_w, surface_h;
        int x, y, w, h, text_x, text_y;
    };
    const Case cases[] = {
        // a small image grows until it meets the surface's width
        {100, 50, 600, 400, 0, 50, 600, 300, 300, 370},
        // ... or its height; the text then lies below the visible area
        {10, 10, 760, 300, 230, 0, 300, 300, 380, 320},
        // a large image shrinks
        {2000, 500, 500, 500, 0, 187, 500, 125, 250, 332},
        // surfaces not laid out yet count as 600 by 400
        {30, 20, 5, 400, 0, 0, 600, 400, 300, 420},
        {30, 20, 600, 9, 0, 0, 600, 400, 300, 420},
        // a very flat image keeps one row
        {1000, 1, 500, 400, 0, 199, 500, 1, 250, 220},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image_w << "x" << c.image_h << " on " << c.surface_w
                                        << "x" << c.surface_h);
        const PreviewLayout l = layout_preview(c.image_w, c.image_h, c.surface_w, c.surface_h);
        EXPECT_EQ(l.image_x_px, c.x);
        EXPECT_EQ(l.image_y_px, c.y);
        EXPECT_EQ(l.image_width_px, c.w);
        EXPECT_EQ(l.image_height_px, c.h);
        EXPECT_EQ(l.text_center_x_px, c.text_x);
        EXPECT_EQ(l.text_center_y_px, c.text_y);
    }
}

}  // namespace
}  // namespace template_scaler
