/*
 * Stands in for the real screen: code under test gets a factory, the grabbers it makes ask the
 * test's painter for pictures, and the test reads back which rectangles were grabbed. TestScreen
 * and its grabbers share one State behind a mutex, so a test can change the painter or read the
 * counts while another thread grabs.
 */
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "detection/engine_context.h"
#include "platform/platform_error.h"
#include "platform/screen_grabber.h"

namespace detection::testing {

struct Grab {
    int x, y, width, height;
    bool operator==(const Grab&) const = default;
};

// A screen whose grabs the test paints: the painter gets the number of the grab
// (from 0) and the rectangle and returns a BGR picture of that size, or throws
// platform::PlatformError to make the grab fail.
class TestScreen {
  public:
    using Painter = std::function<cv::Mat(int grab_index, const Grab& rect)>;

    TestScreen() : state_(std::make_shared<State>()) {
        // cv::Mat takes rows first, so height comes before width.
        set_painter([](int, const Grab& rect) {
            return cv::Mat(rect.height, rect.width, CV_8UC3, cv::Scalar(40, 40, 40));
        });
    }

    void set_painter(Painter painter) {
        const std::lock_guard lock(state_->mutex);
        state_->painter = std::move(painter);
    }
    void fail_every_grab(const std::string& message) {
        set_painter(
            [message](int, const Grab&) -> cv::Mat { throw platform::PlatformError(message); });
    }
    void fail_to_open(bool fail) {
        const std::lock_guard lock(state_->mutex);
        state_->open_fails = fail;
    }

    GrabberFactory factory() {
        // Captures the shared state, not this, so the factory and its grabbers may outlive the
        // TestScreen.
        return [state = state_]() -> std::unique_ptr<platform::ScreenGrabber> {
            const std::lock_guard lock(state->mutex);
            // Thrown before the count goes up, so opened() counts successful opens.
            if (state->open_fails) throw platform::PlatformError("cannot open the screen");
            ++state->opened;
            return std::make_unique<Grabber>(state);
        };
    }

    std::vector<Grab> grabs() const {
        const std::lock_guard lock(state_->mutex);
        return state_->grabs;
    }
    int grab_count() const {
        const std::lock_guard lock(state_->mutex);
        return static_cast<int>(state_->grabs.size());
    }
    int opened() const {
        const std::lock_guard lock(state_->mutex);
        return state_->opened;
    }

  private:
    struct State {
        std::mutex mutex;
        Painter painter;
        std::vector<Grab> grabs;
        bool open_fails = false;
        int opened = 0;
    };

    class Grabber final : public platform::ScreenGrabber {
      public:
        explicit Grabber(std::shared_ptr<State> state) : state_(std::move(state)) {}
        const platform::BgraImage& grab(int x, int y, int width, int height) override {
            Painter painter;
            int index = 0;
            const Grab rect{x, y, width, height};
            {
                const std::lock_guard lock(state_->mutex);
                // The size before the push is the grab's number, so the first is 0. A grab whose
                // painter throws has been recorded too.
                index = static_cast<int>(state_->grabs.size());
                state_->grabs.push_back(rect);
                // Copied so that the painter runs outside the lock; it may then call set_painter
                // or grab_count without a deadlock.
                painter = state_->painter;
            }
            const cv::Mat bgr = painter(index, rect);
            cv::cvtColor(bgr, bgra_, cv::COLOR_BGR2BGRA);
            // Points into bgra_ without copying, so the returned picture holds until this
            // grabber's next grab.
            image_ = {bgra_.data, bgra_.cols, bgra_.rows, bgra_.step[0]};
            return image_;
        }

      private:
        std::shared_ptr<State> state_;
        cv::Mat bgra_;
        platform::BgraImage image_;
    };

    std::shared_ptr<State> state_;
};

}  // namespace detection::testing
