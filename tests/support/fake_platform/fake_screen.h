#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/desktop_rect.h"
#include "platform/screen_grabber.h"

namespace platform::fake {

// The desktop rectangle a grab asked for.
using GrabRequest = DesktopRect;

// A scripted grab result: a whole picture (BGRA, width * 4 bytes per row), or
// a failure with its text.
struct ScriptedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;
};
struct ScriptedFailure {
    std::string message;
};

// An in-memory screen that hands out grabbers. Each grab takes the next
// scripted result; with the script empty it returns the requested size filled
// with the fill colour. Grabbers may outlive nothing: they share the screen's state.
class FakeScreen {
  public:
    FakeScreen();

    // A grabber, as open_screen_grabber() would give; throws PlatformError
    // while an open failure is set.
    std::unique_ptr<ScreenGrabber> open_grabber();

    void set_fill(std::array<std::uint8_t, BGRA_BYTES_PER_PIXEL> bgra);
    void push_image(ScriptedImage image);
    void push_failure(std::string message);
    void set_open_failure(std::optional<std::string> message);

    std::vector<GrabRequest> requests() const;
    int grabbers_opened() const;

    struct State;  // shared with the grabbers

  private:
    std::shared_ptr<State> state_;
};

}  // namespace platform::fake
