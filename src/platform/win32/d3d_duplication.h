#pragma once

#include <memory>

#include "platform/desktop_duplication.h"

namespace platform::win32 {

// DXGI Desktop Duplication on a D3D11 device made on the adapter of the output
// that holds the region. Its sessions are used by one thread (the run's
// capture thread): the device's immediate context is not shared.
std::unique_ptr<DesktopDuplication> open_d3d_duplication();

}  // namespace platform::win32
