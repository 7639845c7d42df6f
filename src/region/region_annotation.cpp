/*
 * Builds what the region preview shows, the framed picture and its texts, purely from the
 * arguments and without touching the screen or any window.
 */
#include "region/region_annotation.h"

#include <opencv2/imgproc.hpp>

#include "region/region_geometry.h"

namespace region {
namespace {

const cv::Scalar GREEN(0, 255, 0);
constexpr int FRAME_THICKNESS = 2;

}  // namespace

cv::Mat annotate_region_preview(const cv::Mat& grab, const DesktopRect& r) {
    cv::Mat image = grab.clone();
    // The corners are the outermost pixels of the picture, so the part of the 2-pixel line that
    // falls outside is clipped.
    cv::rectangle(image, cv::Point(0, 0), cv::Point(r.width - 1, r.height - 1), GREEN,
                  FRAME_THICKNESS);
    return image;
}

std::vector<std::string> region_preview_notes(const DesktopRect& r) {
    // The last pixel inside: x = 100 with width 50 gives 149. Widened before adding, since x +
    // width can exceed an int.
    const long long last_x = static_cast<long long>(r.x) + r.width - 1;
    const long long last_y = static_cast<long long>(r.y) + r.height - 1;
    return {
        "屏幕区域: X=" + std::to_string(r.x) + " Y=" + std::to_string(r.y) + " 宽=" +
            std::to_string(r.width) + " 高=" + std::to_string(r.height) + "（使用屏幕坐标系统）",
        "左上: " + point_text(r.x, r.y) + "   右上: " + point_text(last_x, r.y),
        "左下: " + point_text(r.x, last_y) + "   右下: " + point_text(last_x, last_y),
        "中心: " + point_text(r.x + r.width / 2, r.y + r.height / 2),
    };
}

std::string region_preview_message(const DesktopRect& r) {
    return "区域预览已显示\n屏幕坐标: X=" + std::to_string(r.x) + " Y=" + std::to_string(r.y) +
           "\n尺寸: " + std::to_string(r.width) + "×" + std::to_string(r.height) +
           "\n可使用'显示区域边框'开关控制边框显示";
}

}  // namespace region
