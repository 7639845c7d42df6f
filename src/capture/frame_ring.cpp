/*
 * Stores timestamped frames in a deque and trims it from the front by age and by pixel memory. A
 * push compares the new frame with the newest entry: an equal picture reuses that entry's pixels,
 * another one adds to the byte count. Each run of equal pictures has exactly one owning entry, its
 * oldest, and the byte count is the sum over the owners. The public methods that touch the entries
 * take the mutex, and the trimming helper relies on its caller holding it.
 */
#include "capture/frame_ring.h"

#include <cstring>

namespace capture {

FrameRing::FrameRing(double span_s, std::size_t max_bytes)
    : span_s_(span_s), max_bytes_(max_bytes) {}

std::size_t FrameRing::pixel_bytes(const cv::Mat& image) {
    return image.total() * image.elemSize();
}

namespace {

bool same_pixels(const cv::Mat& a, const cv::Mat& b) {
    if (a.size() != b.size() || a.type() != b.type()) return false;
    if (a.data == b.data) return true;
    if (a.isContinuous() && b.isContinuous()) {
        return std::memcmp(a.data, b.data, a.total() * a.elemSize()) == 0;
    }
    // Rows of a non-continuous image can have padding between them, so just the pixel bytes of
    // each row are compared.
    for (int row = 0; row < a.rows; ++row) {
        if (std::memcmp(a.ptr(row), b.ptr(row), a.cols * a.elemSize()) != 0) return false;
    }
    return true;
}

}  // namespace

void FrameRing::on_frame(const cv::Mat& frame, double timestamp_s) {
    if (frame.empty()) return;
    const std::lock_guard lock(mutex_);
    if (!entries_.empty() && entries_.back().frame.image.size() != frame.size()) {
        entries_.clear();
        bytes_ = 0;
    }
    // Copying a cv::Mat shares its pixels by reference count, so the caller must not write into
    // the frame after pushing it.
    Entry entry{{frame, timestamp_s}, true};
    if (!entries_.empty() && same_pixels(entries_.back().frame.image, frame)) {
        // The entry lets go of the new frame's buffer and refers to the stored one instead.
        entry.frame.image = entries_.back().frame.image;  // one copy of an unchanged picture
        entry.owns_pixels = false;
    } else {
        bytes_ += pixel_bytes(frame);
    }
    entries_.push_back(std::move(entry));
    // The newest entry stays even if it alone exceeds max_bytes_. Dropping a frame whose picture
    // is shared by the next one frees no bytes, so the loop may have to remove a whole run of
    // equal frames.
    while (entries_.size() > 1 &&
           (timestamp_s - entries_.front().frame.timestamp_s > span_s_ || bytes_ > max_bytes_)) {
        drop_front_locked();
    }
}

void FrameRing::drop_front_locked() {
    Entry& front = entries_.front();
    if (front.owns_pixels) {
        // Three equal frames of 300 bytes count 300 in total. Dropping the first passes ownership
        // to the second and leaves the count at 300; it falls when the last of them goes.
        if (entries_.size() > 1 && !entries_[1].owns_pixels) {
            entries_[1].owns_pixels = true;  // the pixels live on in the next entry
        } else {
            bytes_ -= pixel_bytes(front.frame.image);
        }
    }
    entries_.pop_front();
}

std::vector<CapturedFrame> FrameRing::frames() const {
    const std::lock_guard lock(mutex_);
    std::vector<CapturedFrame> result;
    result.reserve(entries_.size());
    for (const Entry& entry : entries_) result.push_back(entry.frame);
    return result;
}

void FrameRing::clear() {
    const std::lock_guard lock(mutex_);
    entries_.clear();
    bytes_ = 0;
}

std::size_t FrameRing::size() const {
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

std::size_t FrameRing::bytes() const {
    const std::lock_guard lock(mutex_);
    return bytes_;
}

}  // namespace capture
