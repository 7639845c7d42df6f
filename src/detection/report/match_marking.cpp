/*
 * Outlines a match in place or on a copy; the copy needs clone(), because copying a cv::Mat only
 * shares its pixels and the drawing would show in the frame.
 */
#include "detection/report/match_marking.h"

#include <opencv2/imgproc.hpp>

namespace detection {

void mark_match(cv::Mat& image, const ImageRect& rect) {
    cv::rectangle(image, cv::Point(rect.left, rect.top), cv::Point(rect.right, rect.bottom),
                  MATCH_RECT_COLOUR_BGR, MATCH_RECT_THICKNESS_PX);
}

cv::Mat marked_copy(const cv::Mat& frame, const ImageRect& rect) {
    cv::Mat copy = frame.clone();
    mark_match(copy, rect);
    return copy;
}

}  // namespace detection
