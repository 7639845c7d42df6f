/*
 * Keeps a ring of recent frames filled from one of two feeders: a detection run through the
 * state's frame sink, or a thread that grabs the region itself. Arming creates the ring, publishes
 * it as the sink and starts the thread; freezing and disarming both go through the same stop step
 * before they let the ring go. The ring pointer doubles as the armed flag. The thread and its
 * callers share the stop signal and the error text, the latter under a mutex.
 */
#include "capture/capture_arm.h"

#include <exception>

#include "detection/run/region_reading.h"
#include "imaging/frame_conversion.h"

namespace capture {
namespace {

constexpr double GRAB_PERIOD_S = 0.01;        // the detection capture's pace
constexpr double IDLE_POLL_S = 0.02;          // while a run feeds the ring
constexpr double GRAB_FAILURE_PAUSE_S = 0.5;  // a bad region or a refused grab

}  // namespace

CaptureArm::CaptureArm(detection::DetectionState& state, detection::GrabberFactory open_grabber,
                       detection::Clock& clock, RunActive run_active)
    : state_(state),
      open_grabber_(std::move(open_grabber)),
      clock_(clock),
      run_active_(std::move(run_active)) {}

CaptureArm::~CaptureArm() {
    disarm();
}

void CaptureArm::arm() {
    if (ring_) return;
    ring_ = std::make_shared<FrameRing>();
    stop_ = std::make_unique<detection::StopSignal>();
    state_.set_frame_sink(ring_);
    // The thread gets its own reference to the ring, so it does not read ring_, which the other
    // methods reset.
    thread_ = std::thread([this, ring = ring_] { grab_while_idle(ring); });
}

std::vector<CapturedFrame> CaptureArm::freeze() {
    if (!ring_) return {};
    stop();
    // Copied after the join, so the own thread can add nothing between the copy and the reset.
    std::vector<CapturedFrame> frames = ring_->frames();
    ring_.reset();
    return frames;
}

void CaptureArm::disarm() {
    if (!ring_) return;
    stop();
    ring_.reset();
}

void CaptureArm::stop() {
    state_.set_frame_sink(nullptr);
    stop_->set();
    // The join must come before the next arm(): that replaces stop_, which the thread still reads,
    // and assigning to a joinable std::thread would terminate the program.
    if (thread_.joinable()) thread_.join();
}

std::string CaptureArm::last_grab_error() const {
    const std::lock_guard lock(error_mutex_);
    return last_error_;
}

void CaptureArm::grab_while_idle(const std::shared_ptr<FrameRing>& ring) {
    std::unique_ptr<platform::ScreenGrabber> grabber;
    const auto report = [this](std::string text) {
        const std::lock_guard lock(error_mutex_);
        last_error_ = std::move(text);
    };
    while (!stop_->is_set()) {
        if (run_active_ && run_active_()) {
            grabber.reset();  // the run grabs; one grabber at a time
            clock_.pause(*stop_, IDLE_POLL_S);
            continue;
        }
        try {
            const double start_s = clock_.now_s();
            // Read again on each pass, so a changed region takes effect at the next grab; an
            // exception from reading it is handled like a failed grab.
            const platform::DesktopRect region = detection::read_region(state_.settings()->region);
            if (!grabber) grabber = open_grabber_();
            const cv::Mat frame = imaging::bgr_from_grab(
                grabber->grab(region.x, region.y, region.width, region.height));
            ring->on_frame(frame, clock_.now_s());
            report({});
            const double elapsed_s = clock_.now_s() - start_s;
            // Only the rest of the period is waited: a 4 ms grab pauses 6 ms, a 12 ms grab not at
            // all.
            if (elapsed_s < GRAB_PERIOD_S) clock_.pause(*stop_, GRAB_PERIOD_S - elapsed_s);
        } catch (const std::exception& e) {
            report(e.what());
            // Dropping the grabber makes the next attempt open a fresh one instead of reusing the
            // one that failed.
            grabber.reset();
            clock_.pause(*stop_, GRAB_FAILURE_PAUSE_S);
        }
    }
}

}  // namespace capture
