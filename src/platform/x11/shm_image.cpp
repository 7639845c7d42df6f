#include "platform/x11/shm_image.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <utility>

#include "platform/platform_error.h"
#include "platform/screen_grabber.h"
#include "platform/x11/x_display.h"

namespace platform::x11 {
namespace {
constexpr int SHM_PERMISSIONS = 0600;
void* const SHM_FAILED = reinterpret_cast<void*>(-1);
}  // namespace

ShmImage::ShmImage(Display* display, Visual* visual, int depth)
    : display_(display), visual_(visual), depth_(depth) {
    segment_.shmid = -1;
    segment_.shmaddr = static_cast<char*>(SHM_FAILED);
}

ShmImage::~ShmImage() {
    release();
}

ShmImage::ShmImage(ShmImage&& other) noexcept
    : display_(other.display_),
      visual_(other.visual_),
      depth_(other.depth_),
      segment_(other.segment_),
      attached_(std::exchange(other.attached_, false)),
      capacity_bytes_(std::exchange(other.capacity_bytes_, 0)),
      reallocations_(other.reallocations_),
      header_(std::exchange(other.header_, nullptr)) {
    other.segment_.shmid = -1;
    other.segment_.shmaddr = static_cast<char*>(SHM_FAILED);
}

ShmImage& ShmImage::operator=(ShmImage&& other) noexcept {
    if (this != &other) {
        release();
        display_ = other.display_;
        visual_ = other.visual_;
        depth_ = other.depth_;
        segment_ = other.segment_;
        attached_ = std::exchange(other.attached_, false);
        capacity_bytes_ = std::exchange(other.capacity_bytes_, 0);
        reallocations_ = other.reallocations_;
        header_ = std::exchange(other.header_, nullptr);
        other.segment_.shmid = -1;
        other.segment_.shmaddr = static_cast<char*>(SHM_FAILED);
    }
    return *this;
}

XImage* ShmImage::image_of_size(int width, int height) {
    if (header_ != nullptr && header_->width == width && header_->height == height) return header_;
    destroy_header();
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * BGRA_BYTES_PER_PIXEL;
    if (bytes > capacity_bytes_) allocate(bytes);
    header_ =
        XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, segment_.shmaddr,
                        &segment_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (header_ == nullptr) throw PlatformError("XShmCreateImage failed");
    return header_;
}

void ShmImage::allocate(std::size_t bytes) {
    release();
    segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | SHM_PERMISSIONS);
    if (segment_.shmid < 0) throw PlatformError("shmget failed for the screen grab buffer");
    segment_.shmaddr = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    if (segment_.shmaddr == SHM_FAILED) {
        shmctl(segment_.shmid, IPC_RMID, nullptr);
        segment_.shmid = -1;
        throw PlatformError("shmat failed for the screen grab buffer");
    }
    segment_.readOnly = False;
    int error = Success;
    {
        ErrorTrap trap(display_);
        XShmAttach(display_, &segment_);
        error = trap.sync_and_check();
    }
    // Both sides hold the segment now (or the server never will): mark it for
    // removal so that it disappears with the last detach, even after a crash.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (error != Success) {
        shmdt(segment_.shmaddr);
        segment_.shmaddr = static_cast<char*>(SHM_FAILED);
        segment_.shmid = -1;
        throw PlatformError("the X server cannot attach the shared grab buffer");
    }
    attached_ = true;
    capacity_bytes_ = bytes;
    ++reallocations_;
}

void ShmImage::destroy_header() noexcept {
    if (header_ == nullptr) return;
    header_->data = nullptr;  // the pixels belong to the segment
    XDestroyImage(header_);
    header_ = nullptr;
}

void ShmImage::release() noexcept {
    destroy_header();
    if (attached_) {
        XShmDetach(display_, &segment_);
        XSync(display_, False);
        attached_ = false;
    }
    if (segment_.shmaddr != SHM_FAILED) shmdt(segment_.shmaddr);
    segment_.shmaddr = static_cast<char*>(SHM_FAILED);
    segment_.shmid = -1;
    capacity_bytes_ = 0;
}

}  // namespace platform::x11
