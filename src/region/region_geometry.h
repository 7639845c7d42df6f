#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/desktop_rect.h"

namespace region {

// A desktop point as the notes write it: "(x,y)".
std::string point_text(long long x, long long y);

using platform::DesktopRect;

// The rectangle that covers every monitor; nothing for an empty list.
std::optional<DesktopRect> bounds_of(const std::vector<DesktopRect>& monitors);

// The rectangle spanned by a drag from press to release, corners in any order.
DesktopRect rect_from_drag(int press_x, int press_y, int release_x, int release_y);

// A selection is kept only when both sides are longer than 10 pixels.
inline constexpr int MIN_SELECTION_EXCLUSIVE_PX = 10;
bool is_acceptable_selection(const DesktopRect& rect);

// "X: {x} Y: {y}\n宽: {width} 高: {height}", shown 20 px above the rectangle.
std::string size_info_text(const DesktopRect& rect);
inline constexpr int SIZE_INFO_ABOVE_PX = 20;

// The four region texts read as whole numbers; the error names the bad text.
struct ParsedRegion {
    std::optional<DesktopRect> rect;
    std::string error;  // set when rect is empty
};
ParsedRegion parse_region_texts(const std::string& x, const std::string& y,
                                const std::string& width, const std::string& height);

// The border window's corner label point size: max(8, min(12, width // 100)).
int border_label_point_size(int width);

// Corner labels of the border, clockwise from top-left: the right and bottom
// labels name the first coordinate outside the region.
struct CornerLabels {
    std::string top_left;
    std::string top_right;
    std::string bottom_left;
    std::string bottom_right;
};
CornerLabels border_labels(const DesktopRect& rect);

// The processor line: white space runs folded, "未知CPU" for a missing or too
// short description.
std::string fold_white_space(const std::string& text);
std::string cpu_info_line(const std::optional<std::string>& description, int logical_processors);

}  // namespace region
