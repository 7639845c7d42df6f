#pragma once

#include <windows.h>

#include <utility>

namespace platform::win32 {

// The screen's device context, released by the destructor.
class ScreenDc {
  public:
    ScreenDc() : dc_(GetDC(nullptr)) {}
    ~ScreenDc() {
        if (dc_ != nullptr) ReleaseDC(nullptr, dc_);
    }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    ScreenDc(ScreenDc&& other) noexcept : dc_(std::exchange(other.dc_, nullptr)) {}
    ScreenDc& operator=(ScreenDc&& other) noexcept {
        std::swap(dc_, other.dc_);
        return *this;
    }
    HDC get() const { return dc_; }

  private:
    HDC dc_;
};

// A memory device context, deleted by the destructor.
class MemoryDc {
  public:
    explicit MemoryDc(HDC compatible_with) : dc_(CreateCompatibleDC(compatible_with)) {}
    ~MemoryDc() {
        if (dc_ != nullptr) DeleteDC(dc_);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    MemoryDc(MemoryDc&& other) noexcept : dc_(std::exchange(other.dc_, nullptr)) {}
    MemoryDc& operator=(MemoryDc&& other) noexcept {
        std::swap(dc_, other.dc_);
        return *this;
    }
    HDC get() const { return dc_; }

  private:
    HDC dc_;
};

// A GDI object (bitmap), deleted by the destructor; it must not be selected
// into a device context by then.
class GdiObject {
  public:
    GdiObject() = default;
    explicit GdiObject(HGDIOBJ object) : object_(object) {}
    ~GdiObject() {
        if (object_ != nullptr) DeleteObject(object_);
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    GdiObject(GdiObject&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GdiObject& operator=(GdiObject&& other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    HGDIOBJ get() const { return object_; }

  private:
    HGDIOBJ object_ = nullptr;
};

}  // namespace platform::win32
