#include "region/region_geometry.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "common/number_text.h"

namespace region {
namespace {

constexpr int LABEL_POINT_MIN = 8;
constexpr int LABEL_POINT_MAX = 12;
constexpr int LABEL_WIDTH_PER_POINT_PX = 100;
constexpr std::size_t MIN_CPU_NAME_CHARS = 3;

}  // namespace

std::string point_text(long long x, long long y) {
    return "(" + std::to_string(x) + "," + std::to_string(y) + ")";
}

std::optional<DesktopRect> bounds_of(const std::vector<DesktopRect>& monitors) {
    if (monitors.empty()) {
        return std::nullopt;
    }
    int left = std::numeric_limits<int>::max();
    int top = std::numeric_limits<int>::max();
    int right = std::numeric_limits<int>::min();
    int bottom = std::numeric_limits<int>::min();
    for (const DesktopRect& m : monitors) {
        left = std::min(left, m.x);
        top = std::min(top, m.y);
        right = std::max(right, m.x + m.width);
        bottom = std::max(bottom, m.y + m.height);
    }
    return DesktopRect{left, top, right - left, bottom - top};
}

DesktopRect rect_from_drag(int press_x, int press_y, int release_x, int release_y) {
    return DesktopRect{std::min(press_x, release_x), std::min(press_y, release_y),
                       std::abs(release_x - press_x), std::abs(release_y - press_y)};
}

bool is_acceptable_selection(const DesktopRect& rect) {
    return rect.width > MIN_SELECTION_EXCLUSIVE_PX && rect.height > MIN_SELECTION_EXCLUSIVE_PX;
}

std::string size_info_text(const DesktopRect& rect) {
    return "X: " + std::to_string(rect.x) + " Y: " + std::to_string(rect.y) +
           "\n宽: " + std::to_string(rect.width) + " 高: " + std::to_string(rect.height);
}

ParsedRegion parse_region_texts(const std::string& x, const std::string& y,
                                const std::string& width, const std::string& height) {
    const std::pair<const char*, const std::string*> fields[] = {
        {"X", &x}, {"Y", &y}, {"宽", &width}, {"高", &height}};
    int values[4] = {};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto value = common::parse_whole_number(*fields[i].second);
        if (!value || *value < std::numeric_limits<int>::min() ||
            *value > std::numeric_limits<int>::max()) {
            return {std::nullopt,
                    std::string(fields[i].first) + " 不是整数: '" + *fields[i].second + "'"};
        }
        values[i] = static_cast<int>(*value);
    }
    return {DesktopRect{values[0], values[1], values[2], values[3]}, {}};
}

int border_label_point_size(int width) {
    return std::max(LABEL_POINT_MIN, std::min(LABEL_POINT_MAX, width / LABEL_WIDTH_PER_POINT_PX));
}

CornerLabels border_labels(const DesktopRect& r) {
    const long long right = static_cast<long long>(r.x) + r.width;
    const long long bottom = static_cast<long long>(r.y) + r.height;
    return {point_text(r.x, r.y), point_text(right, r.y), point_text(r.x, bottom),
            point_text(right, bottom)};
}

std::string fold_white_space(const std::string& text) {
    std::string folded;
    bool pending_blank = false;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            pending_blank = !folded.empty();
            continue;
        }
        if (pending_blank) {
            folded += ' ';
            pending_blank = false;
        }
        folded += c;
    }
    return folded;
}

std::string cpu_info_line(const std::optional<std::string>& description, int logical_processors) {
    std::string name = description.value_or("");
    if (name.size() < MIN_CPU_NAME_CHARS) {
        name = "未知CPU";
    }
    return "💻 CPU: " + fold_white_space(name) + " | 核心数: " + std::to_string(logical_processors) +
           "个";
}

}  // namespace region
