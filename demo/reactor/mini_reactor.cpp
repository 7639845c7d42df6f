/*
 * Runs a polling loop that watches one screen region and answers a template match with key events.
 * Each pass first settles what has fallen due, the back key's release and expired hooks, then
 * grabs a frame, shrinks it as the constructor shrank the template, and scores it. A score that
 * reaches the threshold outside the cooldown sends the events and sets deadlines for later passes
 * to act on.
 */
#include "reactor/mini_reactor.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "platform/input.h"
#include "platform/key_hook.h"
#include "platform/screen_grabber.h"

namespace meter_reactor {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Windows virtual-key codes of letters are their upper-case ASCII codes.
std::uint8_t virtual_key(char letter) {
    // The inner cast keeps a negative char out of toupper, where it would be undefined.
    return static_cast<std::uint8_t>(std::toupper(static_cast<unsigned char>(letter)));
}

}  // namespace

cv::Mat pyramid_level(const cv::Mat& image, int level) {
    cv::Mat reduced = image;
    // Odd sizes round up: 101 pixels become 51, then 26 at level 2. At level 0 the result shares
    // its pixels with the argument.
    for (int i = 0; i < level; ++i) cv::pyrDown(reduced, reduced);
    return reduced;
}

double match_score(const cv::Mat& frame_bgr, const cv::Mat& template_bgr) {
    cv::Mat scores;
    cv::matchTemplate(frame_bgr, template_bgr, scores, cv::TM_SQDIFF_NORMED);
    // A perfect fit gives 0, so the result is turned round: a smallest value of 0.08 scores 0.92.
    double smallest = 1.0;
    cv::minMaxLoc(scores, &smallest);
    return 1.0 - smallest;
}

struct MiniReactor::Devices {
    std::unique_ptr<platform::ScreenGrabber> grabber = platform::open_screen_grabber();
    std::unique_ptr<platform::Input> input = platform::open_input();
    std::unique_ptr<platform::KeyHook> hook;  // only when keys are swallowed
};

MiniReactor::MiniReactor(ReactorOptions options)
    : options_(std::move(options)),
      reduced_template_(pyramid_level(options_.template_bgr, options_.match_level)),
      devices_(std::make_unique<Devices>()) {
    if (options_.release_key && options_.swallow_ms > 0) {
        devices_->hook = platform::open_key_hook();
    }
}

// Defaulted here because unique_ptr needs the complete Devices to delete it.
MiniReactor::~MiniReactor() = default;

void MiniReactor::run(const std::atomic<bool>& stop) {
    const platform::DesktopRect& region = options_.region;
    const auto pace = milliseconds(options_.pace_ms);
    const auto cooldown = milliseconds(options_.cooldown_ms);
    platform::Input& input = *devices_->input;
    cv::Mat frame_bgr;
    std::optional<Clock::time_point> last_match;
    // No pending back-key release while it is time_point::max().
    auto back_up_at = Clock::time_point::max();
    // Swallowing hooks and when each ends.
    std::vector<std::pair<platform::HookId, Clock::time_point>> swallowing;
    auto next_grab = Clock::now();

    while (!stop.load()) {
        std::this_thread::sleep_until(next_grab);
        const auto grabbed_at = Clock::now();
        // Counted from the actual wake-up, so a slow frame causes no burst of catching up: at a
        // pace of 10 ms, a wake at 100 and 25 ms of work give the next grab at 125, then 135.
        next_grab = grabbed_at + pace;
        if (grabbed_at >= back_up_at) {
            input.keybd_event(virtual_key(options_.back_key), 0, platform::KEY_FLAG_KEYUP, 0);
            back_up_at = Clock::time_point::max();
        }

        // swallow_ms is the same for each hook, so they expire in the order they were added and
        // checking the front is enough.
        while (!swallowing.empty() && grabbed_at >= swallowing.front().second) {
            devices_->hook->remove_hook(swallowing.front().first);
            swallowing.erase(swallowing.begin());
        }

        const platform::BgraImage& image =
            devices_->grabber->grab(region.x, region.y, region.width, region.height);
        // Wraps the grabber's pixels without copying; the const_cast is sound because cvtColor
        // only reads them.
        const cv::Mat bgra(image.height, image.width, CV_8UC4,
                           const_cast<std::uint8_t*>(image.data), image.stride_bytes);
        cv::cvtColor(bgra, frame_bgr, cv::COLOR_BGRA2BGR);
        const double score =
            match_score(pyramid_level(frame_bgr, options_.match_level), reduced_template_);
        ++stats_.frames;
        stats_.best_score = std::max(stats_.best_score, score);

        const auto now = Clock::now();
        // The cooldown runs from the last accepted match, and skipped ones do not extend it: after
        // a match at 1000 ms with 500 ms, 1499 is skipped and 1500 counts.
        if (score < options_.threshold || (last_match && now - *last_match < cooldown)) continue;
        last_match = now;
        ++stats_.matches;
        input.keybd_event(virtual_key(options_.back_key), 0, 0, 0);
        back_up_at = now + milliseconds(options_.tap_ms);
        if (options_.release_key) {
            const auto key = virtual_key(*options_.release_key);
            if ((static_cast<std::uint16_t>(input.get_async_key_state(key)) &
                 platform::KEY_STATE_DOWN_BIT) != 0) {
                input.keybd_event(key, 0, platform::KEY_FLAG_KEYUP, 0);
                if (devices_->hook) {
                    const std::string name(1, *options_.release_key);
                    // The name is captured by value because the hook outlives this pass.
                    const auto id = devices_->hook->add_hook([name](std::string_view key_name) {
                        return key_name == name ? platform::HookDecision::Swallow
                                                : platform::HookDecision::Pass;
                    });
                    swallowing.emplace_back(id, now + milliseconds(options_.swallow_ms));
                }
            }
        }
    }
    // A stop during a tap ends the loop before its key-up falls due; without this the key would
    // stay down.
    if (back_up_at != Clock::time_point::max())
        input.keybd_event(virtual_key(options_.back_key), 0, platform::KEY_FLAG_KEYUP, 0);
}

}  // namespace meter_reactor
