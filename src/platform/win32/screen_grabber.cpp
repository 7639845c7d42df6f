#include "platform/screen_grabber.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/platform_error.h"
#include "platform/win32/gdi_handles.h"

namespace platform {
namespace {

constexpr WORD DIB_BITS_PER_PIXEL = 32;

std::string describe(int x, int y, int width, int height) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(width) +
           " x " + std::to_string(height) + ")";
}

// BitBlt from the screen into a top-down 32-bit DIB section. Screen DC
// coordinates are virtual-desktop coordinates already. The DIB grows when a
// grab does not fit and is otherwise reused; a smaller grab fills its top-left
// corner, so the row stride is the DIB's width.
class Win32ScreenGrabber final : public ScreenGrabber {
  public:
    Win32ScreenGrabber() : memory_(screen_.get()) {
        if (screen_.get() == nullptr || memory_.get() == nullptr) {
            throw PlatformError("cannot open the screen's device context");
        }
    }

    ~Win32ScreenGrabber() override {
        if (previous_bitmap_ != nullptr) SelectObject(memory_.get(), previous_bitmap_);
    }

    Win32ScreenGrabber(const Win32ScreenGrabber&) = delete;
    Win32ScreenGrabber& operator=(const Win32ScreenGrabber&) = delete;
    Win32ScreenGrabber(Win32ScreenGrabber&&) = delete;
    Win32ScreenGrabber& operator=(Win32ScreenGrabber&&) = delete;

    const BgraImage& grab(int x, int y, int width, int height) override {
        if (width <= 0 || height <= 0) {
            throw PlatformError("empty grab rectangle " + describe(x, y, width, height));
        }
        const long left = GetSystemMetrics(SM_XVIRTUALSCREEN);
        const long top = GetSystemMetrics(SM_YVIRTUALSCREEN);
        const long right = left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
        const long bottom = top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
        if (x < left || y < top || static_cast<long>(x) + width > right ||
            static_cast<long>(y) + height > bottom) {
            throw PlatformError("grab rectangle " + describe(x, y, width, height) +
                                " is not wholly on the screen");
        }
        ensure_capacity(width, height);
        // No CAPTUREBLT: the game's window is no layered window, and the flag
        // makes the system hide and show the cursor around every grab.
        if (!BitBlt(memory_.get(), 0, 0, width, height, screen_.get(), x, y, SRCCOPY)) {
            throw PlatformError("BitBlt of " + describe(x, y, width, height) + " failed (error " +
                                std::to_string(GetLastError()) + ")");
        }
        GdiFlush();
        result_ = {static_cast<const std::uint8_t*>(bits_), width, height,
                   static_cast<std::size_t>(dib_width_) * BGRA_BYTES_PER_PIXEL};
        return result_;
    }

  private:
    void ensure_capacity(int width, int height) {
        if (width <= dib_width_ && height <= dib_height_) return;
        const int new_width = std::max(width, dib_width_);
        const int new_height = std::max(height, dib_height_);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = new_width;
        info.bmiHeader.biHeight = -new_height;  // negative: rows top to bottom
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = DIB_BITS_PER_PIXEL;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        win32::GdiObject bitmap(
            CreateDIBSection(screen_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        if (bitmap.get() == nullptr) throw PlatformError("CreateDIBSection failed");
        HGDIOBJ replaced = SelectObject(memory_.get(), bitmap.get());
        if (previous_bitmap_ == nullptr) previous_bitmap_ = replaced;
        bitmap_ = std::move(bitmap);  // the old DIB, now deselected, is deleted here
        bits_ = bits;
        dib_width_ = new_width;
        dib_height_ = new_height;
    }

    win32::ScreenDc screen_;
    win32::MemoryDc memory_;
    win32::GdiObject bitmap_;
    HGDIOBJ previous_bitmap_ = nullptr;
    void* bits_ = nullptr;
    int dib_width_ = 0;
    int dib_height_ = 0;
    BgraImage result_;
};

}  // namespace

std::unique_ptr<ScreenGrabber> open_screen_grabber() {
    return std::make_unique<Win32ScreenGrabber>();
}

const char* screen_grab_method_name() {
    return "BitBlt";
}

}  // namespace platform
