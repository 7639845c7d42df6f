#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop_duplication.h"

namespace platform::fake {

// A scripted desktop duplication with a time of its own: the steady clock
// plus what the fake has waited out. It answers as DXGI documents it: each
// open takes the next scripted outcome (a session when none is left); each
// acquire takes the next scripted frame, and with none left it waits out its
// timeout (the fake time moves on by it, at once) and times out.
// It records what the API forbids (acquiring while a frame is held, releasing
// or copying without one, using a lost session) instead of failing.
class FakeDuplication {
  public:
    FakeDuplication();

    // The duplication to hand to the watch; shares this fake's state.
    std::unique_ptr<DesktopDuplication> duplication();
    // The fake's time, for the watch's SteadyNow.
    SteadyTime now() const;
    void advance(std::chrono::milliseconds duration);

    // The outcome of the next open that has none yet: a failure, or a session
    // (nullopt).
    void push_open(std::optional<DuplicationOpenFailure> outcome);
    void push_frame(AcquiredFrame frame);

    int opens() const;
    int acquires() const;         // calls of acquire_next_frame
    int frames_acquired() const;  // of them, those that returned a frame
    int frames_released() const;
    int copies() const;
    bool frame_held() const;
    std::vector<std::chrono::milliseconds> acquire_timeouts() const;
    std::vector<std::string> misuses() const;
    // The region of the last open; copies are of its size, every byte of
    // copy number n (from 1) being n.
    DesktopRect region() const;

    struct State;  // shared with the sessions

  private:
    std::shared_ptr<State> state_;
};

}  // namespace platform::fake
