#include "region/region_annotation.h"

#include <opencv2/imgproc.hpp>

namespace region {
namespace {

const cv::Scalar GREEN(0, 255, 0);
const cv::Scalar YELLOW(0, 255, 255);
const cv::Scalar BLUE(255, 0, 0);
const cv::Scalar RED(0, 0, 255);
constexpr int FRAME_THICKNESS = 2;
constexpr int TEXT_THICKNESS = 1;
constexpr int TOP_RIGHT_LABEL_OFFSET_PX = 80;
constexpr int BOTTOM_RIGHT_LABEL_OFFSET_PX = 120;
constexpr int CENTRE_LABEL_OFFSET_PX = 60;

void text(cv::Mat& image, const std::string& line, int x, int y, double scale,
          const cv::Scalar& colour) {
    cv::putText(image, line, cv::Point(x, y), cv::FONT_HERSHEY_SIMPLEX, scale, colour,
                TEXT_THICKNESS);
}

std::string point_text(long long x, long long y) {
    return "(" + std::to_string(x) + "," + std::to_string(y) + ")";
}

}  // namespace

cv::Mat annotate_region_preview(const cv::Mat& grab, const DesktopRect& r) {
    cv::Mat image = grab.clone();
    const int w = r.width;
    const int h = r.height;
    const long long last_x = static_cast<long long>(r.x) + w - 1;
    const long long last_y = static_cast<long long>(r.y) + h - 1;
    cv::rectangle(image, cv::Point(0, 0), cv::Point(w - 1, h - 1), GREEN, FRAME_THICKNESS);
    text(image,
         "屏幕区域: X=" + std::to_string(r.x) + " Y=" + std::to_string(r.y) +
             " 宽=" + std::to_string(w) + " 高=" + std::to_string(h),
         10, 20, 0.6, GREEN);
    text(image, "使用屏幕坐标系统", 10, 40, 0.5, YELLOW);
    text(image, point_text(r.x, r.y), 5, 15, 0.4, BLUE);
    text(image, point_text(last_x, r.y), w - TOP_RIGHT_LABEL_OFFSET_PX, 15, 0.4, BLUE);
    text(image, point_text(r.x, last_y), 5, h - 10, 0.4, BLUE);
    text(image, point_text(last_x, last_y), w - BOTTOM_RIGHT_LABEL_OFFSET_PX, h - 10, 0.4, BLUE);
    text(image, "中心: " + point_text(r.x + w / 2, r.y + h / 2), w / 2 - CENTRE_LABEL_OFFSET_PX,
         h / 2, 0.5, RED);
    return image;
}

std::string region_preview_message(const DesktopRect& r) {
    return "区域预览已显示\n屏幕坐标: X=" + std::to_string(r.x) + " Y=" + std::to_string(r.y) +
           "\n尺寸: " + std::to_string(r.width) + "×" + std::to_string(r.height) +
           "\n可使用'显示区域边框'开关控制边框显示";
}

}  // namespace region
