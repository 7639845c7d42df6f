#include "region/region_on_desktop.h"

#include <algorithm>

namespace region {
namespace {

bool contains(const platform::Monitor& monitor, long long x, long long y) {
    return x >= monitor.x && x < static_cast<long long>(monitor.x) + monitor.width &&
           y >= monitor.y && y < static_cast<long long>(monitor.y) + monitor.height;
}

// The region's own edges and every monitor edge inside it, sorted: between two
// neighbouring cuts each monitor either covers a whole strip or none of it.
std::vector<long long> cuts(long long from, long long to, const std::vector<long long>& edges) {
    std::vector<long long> result{from, to};
    for (const long long edge : edges) {
        if (edge > from && edge < to) result.push_back(edge);
    }
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

std::string monitors_text(const std::vector<platform::Monitor>& monitors) {
    std::string text;
    for (const platform::Monitor& m : monitors) {
        if (!text.empty()) text += "; ";
        text += "X=" + std::to_string(m.x) + ", Y=" + std::to_string(m.y) +
                ", 宽=" + std::to_string(m.width) + ", 高=" + std::to_string(m.height);
    }
    return text;
}

}  // namespace

bool region_on_desktop(const DesktopRect& region, const std::vector<platform::Monitor>& monitors) {
    if (monitors.empty()) return true;
    std::vector<long long> x_edges;
    std::vector<long long> y_edges;
    for (const platform::Monitor& m : monitors) {
        x_edges.insert(x_edges.end(), {m.x, static_cast<long long>(m.x) + m.width});
        y_edges.insert(y_edges.end(), {m.y, static_cast<long long>(m.y) + m.height});
    }
    const auto xs = cuts(region.x, static_cast<long long>(region.x) + region.width, x_edges);
    const auto ys = cuts(region.y, static_cast<long long>(region.y) + region.height, y_edges);
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
            const bool covered = std::any_of(monitors.begin(), monitors.end(), [&](const auto& m) {
                return contains(m, xs[i], ys[j]);
            });
            if (!covered) return false;
        }
    }
    return true;
}

std::optional<std::string> region_outside_desktop_message(
    const std::string& x, const std::string& y, const std::string& width, const std::string& height,
    const std::vector<platform::Monitor>& monitors) {
    const ParsedRegion parsed = parse_region_texts(x, y, width, height);
    if (!parsed.rect || parsed.rect->width <= 0 || parsed.rect->height <= 0) return std::nullopt;
    if (region_on_desktop(*parsed.rect, monitors)) return std::nullopt;
    const DesktopRect& r = *parsed.rect;
    return "检测区域超出屏幕范围: X=" + std::to_string(r.x) + ", Y=" + std::to_string(r.y) +
           ", 宽=" + std::to_string(r.width) + ", 高=" + std::to_string(r.height) +
           "。屏幕: " + monitors_text(monitors) + "。请重新选择检测区域";
}

}  // namespace region
