#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/desktop_rect.h"
#include "platform/precise_wait.h"
#include "platform/screen_grabber.h"

namespace platform {

// The desktop duplication of one output (DXGI IDXGIOutputDuplication on
// Windows) as the OS-free watch logic sees it (duplication_watch.h): the real
// one lives in win32/, a scripted one in fake/ for tests. It follows the API's
// rules: one frame is held at a time, from an acquire that returned a frame
// until its release; a lost session cannot be used again and is reopened.

// Why a duplication cannot be had for a region.
enum class DuplicationUnavailable {
    NotImplemented,         // the system has none (Wine: E_NOTIMPL, no DXGI output)
    Unsupported,            // DXGI_ERROR_UNSUPPORTED, e.g. in a remote desktop session
    AccessDenied,           // E_ACCESSDENIED: a secure desktop (UAC prompt, lock screen)
    NotCurrentlyAvailable,  // DXGI_ERROR_NOT_CURRENTLY_AVAILABLE: too many duplications
    WrongAdapter,           // DXGI_ERROR_UNSUPPORTED on a hybrid GPU: we run on the other one
    AcrossOutputs,          // the region lies on more than one output
    OffOutputs,             // the region is not wholly on the outputs
    UnsupportedFormat,      // the desktop is not 8-bit BGRA (HDR) or is rotated
    Failed,                 // anything else; the detail tells
};

struct DuplicationOpenFailure {
    DuplicationUnavailable kind = DuplicationUnavailable::Failed;
    std::string detail;  // English, e.g. the call and its HRESULT; may be empty
};

// "DXGI 桌面复制不可用：…" for the grab-method line.
std::string duplication_unavailable_reason(const DuplicationOpenFailure& failure);

// What one acquire brought.
enum class AcquireStatus {
    Frame,       // a frame is held until release_frame()
    Timeout,     // nothing presented within the timeout; no frame held
    AccessLost,  // DXGI_ERROR_ACCESS_LOST: mode change, UAC prompt, full-screen switch
    Failed,      // any other error; no frame held, the session is done
};

struct AcquiredFrame {
    AcquireStatus status = AcquireStatus::Timeout;
    // When the desktop image was presented; empty when the frame only moved
    // or reshaped the pointer (LastPresentTime 0): the image is as before.
    std::optional<SteadyTime> presented;
    // Virtual-desktop rectangles that the frame redrew, and the destinations
    // of the rectangles it moved.
    std::vector<DesktopRect> dirty;
    std::vector<DesktopRect> moved_to;
    std::string failure;  // English detail of a Failed status
};

// An open duplication of the output that holds the session's region.
class DuplicationSession {
  public:
    virtual ~DuplicationSession() = default;

    // Waits up to `timeout` for the next presented frame (pointer-only frames
    // count as frames).
    virtual AcquiredFrame acquire_next_frame(std::chrono::milliseconds timeout) = 0;

    // Copies the region out of the held frame; the pixels belong to the
    // session and stay valid until the next copy or the session's end. Throws
    // PlatformError when the copy fails.
    virtual const BgraImage& copy_region() = 0;

    // Gives the held frame back to the system.
    virtual void release_frame() = 0;
};

using DuplicationOpening =
    std::variant<std::unique_ptr<DuplicationSession>, DuplicationOpenFailure>;

// Opens duplications for a region (virtual-desktop pixels); called again to
// reopen after a loss.
class DesktopDuplication {
  public:
    virtual ~DesktopDuplication() = default;
    virtual DuplicationOpening open(const DesktopRect& region) = 0;
};

}  // namespace platform
