#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>

namespace platform::x11 {

// One shared-memory segment attached to the X server, and the XImage header
// that describes the pixels of the last grab inside it. The segment is marked
// for removal as soon as both sides are attached, so it never outlives the
// process.
class ShmImage {
  public:
    ShmImage(Display* display, Visual* visual, int depth);
    ~ShmImage();
    ShmImage(const ShmImage&) = delete;
    ShmImage& operator=(const ShmImage&) = delete;
    ShmImage(ShmImage&& other) noexcept;
    ShmImage& operator=(ShmImage&& other) noexcept;

    // An image of the given size, reusing the segment unless it is too small.
    XImage* image_of_size(int width, int height);
    std::size_t capacity_bytes() const { return capacity_bytes_; }
    int reallocations() const { return reallocations_; }

  private:
    void release() noexcept;
    void destroy_header() noexcept;
    void allocate(std::size_t bytes);

    Display* display_ = nullptr;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    XShmSegmentInfo segment_{};
    bool attached_ = false;
    std::size_t capacity_bytes_ = 0;
    int reallocations_ = 0;
    XImage* header_ = nullptr;
};

}  // namespace platform::x11
