#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "platform/desktop_duplication.h"
#include "platform/screen_changes.h"

namespace platform {

// The longest single acquire of a wait: AcquireNextFrame cannot wait on the
// run's wake-up, so a wait acquires in slices and looks at the wake-up between
// them; a stop is seen within this.
inline constexpr std::chrono::milliseconds DUPLICATION_ACQUIRE_SLICE{50};
// After a loss the duplication is reopened first this long after, then after
// twice as long each time it fails, up to the longest delay.
inline constexpr std::chrono::milliseconds DUPLICATION_FIRST_REOPEN_DELAY{100};
inline constexpr std::chrono::milliseconds DUPLICATION_LONGEST_REOPEN_DELAY{2000};

inline constexpr const char* DUPLICATION_SOURCE = "DXGI 桌面复制";

// Steady time as the watch reads it (std::chrono::steady_clock::now in the
// program; the scripted duplication's time in tests).
using SteadyNow = std::function<SteadyTime()>;

// Opens the change watch of `region` over a desktop duplication: the watch
// when the first open succeeds, else no watch and why not in Chinese. The
// watch answers Changed only for frames that presented something new in the
// region (not for pointer-only frames nor for drawing elsewhere) and copies the
// region out of them; it gives every acquired frame back. When the duplication
// is lost it answers Unwatched (the caller grabs on its timer), says so once,
// and reopens it with a growing delay.
ScreenChangeSupport open_duplication_watch(std::unique_ptr<DesktopDuplication> duplication,
                                           const DesktopRect& region, SteadyNow now);

}  // namespace platform
