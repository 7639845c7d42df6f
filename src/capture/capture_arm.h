#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "capture/frame_ring.h"
#include "detection/clock.h"
#include "detection/detection_state.h"
#include "detection/engine_context.h"
#include "detection/stop_signal.h"

namespace capture {

// Template capture while armed: a FrameRing is the detection state's frame
// sink, so a running detection feeds it from its own grabs, and a thread of
// its own grabs the detection region (read afresh from the published region
// texts) while no run is active, at most every 10 ms. Freezing or disarming
// removes the sink and ends the thread; disarming frees the frames. GUI thread
// only (the thread is internal).
class CaptureArm {
  public:
    using RunActive = std::function<bool()>;

    CaptureArm(detection::DetectionState& state, detection::GrabberFactory open_grabber,
               detection::Clock& clock, RunActive run_active);
    CaptureArm(const CaptureArm&) = delete;
    CaptureArm& operator=(const CaptureArm&) = delete;
    CaptureArm(CaptureArm&&) = delete;
    CaptureArm& operator=(CaptureArm&&) = delete;
    ~CaptureArm();  // disarm()

    void arm();
    bool armed() const { return ring_ != nullptr; }

    // Stops keeping frames and hands over those of the last span, oldest first.
    std::vector<CapturedFrame> freeze();
    // Stops keeping frames and frees them.
    void disarm();

    // While armed: the ring, for its figures.
    const FrameRing* ring() const { return ring_.get(); }
    // The last failure of the own grabbing thread, for the status text; empty
    // when the last grab worked. Thread-safe.
    std::string last_grab_error() const;

  private:
    void stop();
    void grab_while_idle(const std::shared_ptr<FrameRing>& ring);

    detection::DetectionState& state_;
    detection::GrabberFactory open_grabber_;
    detection::Clock& clock_;
    RunActive run_active_;
    std::shared_ptr<FrameRing> ring_;
    std::unique_ptr<detection::StopSignal> stop_;
    std::thread thread_;
    mutable std::mutex error_mutex_;
    std::string last_error_;
};

}  // namespace capture
