// The template loader on arbitrary file bytes: every input either gives a
// 3-channel 8-bit image with contiguous rows or nothing.
#include <cstddef>
#include <cstdint>

#include <opencv2/core.hpp>

#include "fuzz_scratch.h"
#include "imaging/image_loader.h"

namespace {

constexpr int PREVIEW_WIDTH_PX = 400;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    cv::setNumThreads(0);  // decode on the calling thread only
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz::scratch_folder().write("template.img", data, size);
    const auto image = imaging::cv2_imread(file);
    if (!image) {
        return 0;
    }
    fuzz::check(!image->empty() && image->type() == CV_8UC3 && image->isContinuous());
    const cv::Mat preview = imaging::resize_display(*image, PREVIEW_WIDTH_PX);
    fuzz::check(preview.cols <= PREVIEW_WIDTH_PX && preview.rows >= 1);
    return 0;
}
