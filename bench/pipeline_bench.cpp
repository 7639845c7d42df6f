// pipeline_bench [seconds] [workers]: the worker pipeline of a detection run
// against the real screen (run it under Xvfb): one capture thread with the
// platform grabber, N matching workers with the current matcher, and a
// consumer in place of the result-display thread. Prints frames grabbed,
// matched and dropped per second and the time from a frame's grab to its result.
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>

#include "common/console.h"
#include "detection/clock.h"
#include "detection/detection_state.h"
#include "detection/engine_context.h"
#include "detection/frame/capture_worker.h"
#include "detection/frame/matching_worker.h"
#include "detection/frame/template_matcher.h"
#include "detection/run/run_context.h"
#include "imaging/frame_conversion.h"
#include "platform/screen_grabber.h"
#include "support/recording_console.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int REGION_X = 100;
constexpr int REGION_Y = 100;
constexpr int REGION_WIDTH = 621;
constexpr int REGION_HEIGHT = 456;
// In region pixels the marker of the scene covers x 398 to 403 and y 205 to 238, so this patch
// holds the whole marker and the end of the fill, which set it apart from the plain bar.
const cv::Rect TEMPLATE_RECT(300, 200, 160, 40);  // in region pixels

// Swallows what a run would show on screen. Input errors still go to stderr, so that a rejected
// setting does not pass unnoticed as a run with poor figures.
class NullView final : public detection::DetectionView {
  public:
    void set_status_text(std::string) override {}
    void set_fps_text(std::string) override {}
    void set_fps_tooltip(std::string) override {}
    void set_match_value_text(std::string) override {}
    void set_start_button_text(std::string) override {}
    void set_start_button_state(detection::ButtonState) override {}
    void show_alert() override {}
    void hide_alert() override {}
    void show_input_error(std::string message) override {
        std::fprintf(stderr, "input error: %s\n", message.c_str());
    }
    void release_blocked_dialogs() override {}
    void open_window(const std::string&) override {}
    void set_topmost(const std::string&) override {}
    void resize_window(const std::string&, int, int) override {}
    void show_image(const std::string&, const cv::Mat&) override {}
    void destroy_window(const std::string&) override {}
    void destroy_all_windows() override {}
};

// Drops the callbacks without running them; work handed to the GUI thread has no effect and no
// cost here.
class NullScheduler final : public detection::GuiScheduler {
  public:
    void schedule(std::chrono::milliseconds, std::function<void()>) override {}
};

// Reports no pressed keys and claims success for each key action without touching the keyboard, so
// a match during the benchmark sends no input.
class NullKeys final : public keys::KeyReaction {
  public:
    keys::BackKeyTap press_back_key() override { return keys::BackKeyTap::Sent; }
    std::vector<keys::PressedKey> get_pressed_configured_keys() override { return {}; }
    keys::HeldKeyRelease release_specific_key(const std::string&, const keys::PressedKey&, int,
                                              int) override {
        return keys::HeldKeyRelease::Released;
    }
};

// Counts the grabs and their time.
class TimedGrabber final : public platform::ScreenGrabber {
  public:
    // Owns the wrapped grabber but only refers to the counters, which must outlive it. They are
    // atomic because the grabbing thread adds to them while they belong to main.
    TimedGrabber(std::unique_ptr<platform::ScreenGrabber> inner, std::atomic<long>& grabs,
                 std::atomic<long>& grab_ns)
        : inner_(std::move(inner)), grabs_(grabs), grab_ns_(grab_ns) {}
    const platform::BgraImage& grab(int x, int y, int width, int height) override {
        const auto start = Clock::now();
        // The image is passed on by reference, so it stays valid just as long as the wrapped
        // grabber keeps it. A grab that throws adds neither to the time nor to the count.
        const platform::BgraImage& image = inner_->grab(x, y, width, height);
        grab_ns_ +=
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
        ++grabs_;
        return image;
    }

  private:
    std::unique_ptr<platform::ScreenGrabber> inner_;
    std::atomic<long>& grabs_;
    std::atomic<long>& grab_ns_;
};

// A meter-like scene in the region: a dark panel, a bar frame, a partial fill
// and a marker, as override-redirect windows of a client that stays open.
class Scene {
  public:
    // A null name makes Xlib take the display from the DISPLAY variable. Without a server there is
    // nothing to measure, so the program ends before any thread starts.
    Scene() : display_(XOpenDisplay(nullptr)) {
        if (display_ == nullptr) {
            std::fprintf(stderr, "pipeline_bench: no X display (run it under xvfb-run)\n");
            std::exit(2);
        }
        // Each window is raised when it is mapped, so the order here is the stacking order: panel,
        // bar frame, fill, marker. Another order would hide the smaller ones.
        window(REGION_X, REGION_Y, REGION_WIDTH, REGION_HEIGHT, 0x1A1A1A);
        window(REGION_X + 100, REGION_Y + 210, 420, 24, 0xFFFFFF);
        window(REGION_X + 102, REGION_Y + 212, 300, 20, 0xFF8C00);
        // The fill ends at REGION_X + 402 and the marker begins at REGION_X + 398, so the marker
        // covers the fill's right end.
        window(REGION_X + 398, REGION_Y + 205, 6, 34, 0x00C0FF);
        window(REGION_X + 40, REGION_Y + 40, 120, 60, 0x3D3D3D);
        // Waits until the server has handled the requests, which Xlib may still hold in its
        // buffer; the pause only makes sense after that.
        XSync(display_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let it be drawn
    }
    // Closing the connection also destroys its windows, so the object has to live as long as
    // anything grabs the screen. A copy would close the same connection twice, hence the deleted
    // copy operations.
    ~Scene() { XCloseDisplay(display_); }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

  private:
    void window(int x, int y, int w, int h, unsigned long rgb) {
        XSetWindowAttributes attributes{};
        // Keeps a window manager from moving or decorating the window, so it appears at exactly
        // the given coordinates. The attributes count only because their flags are named in the
        // value mask below.
        attributes.override_redirect = True;
        // The server paints this background by itself, so the client needs no event loop to
        // redraw. The number is used directly as a pixel value, which gives the written RGB colour
        // on the usual 24-bit TrueColor visual.
        attributes.background_pixel = rgb;
        const Window win =
            XCreateWindow(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(w),
                          static_cast<unsigned>(h), 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(display_, win);
    }
    Display* display_;
};

// Sorts its own copy, so the caller's order is kept. The index is rounded down: with 7 values p =
// 0.5 gives index 3 and p = 0.95 gives index 5 (from 5.7), while p = 1.0 gives the largest. p must
// lie between 0 and 1; no values give 0.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    const int workers = argc > 2 ? std::atoi(argv[2]) : 1;
    // Must exist before the first grab and stays open until main returns, so the template and the
    // run see the same picture.
    Scene scene;

    // The template: a patch of the scene as the grabber sees it.
    auto probe = platform::open_screen_grabber();
    const cv::Mat first =
        imaging::bgr_from_grab(probe->grab(REGION_X, REGION_Y, REGION_WIDTH, REGION_HEIGHT));
    // One frame is enough; the run gets its own grabber from the factory handed to the engine.
    probe.reset();

    // The matcher alone on this frame, for reference: median of a few calls.
    const cv::Mat templ = first(TEMPLATE_RECT).clone();
    std::vector<double> match_ms;
    // The median of seven calls keeps a slow first call, with cold caches, out of the figure.
    for (int i = 0; i < 7; ++i) {
        const auto start = Clock::now();
        detection::pyramid_template_matching(first, templ);
        match_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }

    detection::DetectionState state;
    state.set_template(std::make_shared<const cv::Mat>(first(TEMPLATE_RECT).clone()));
    // The settings hold the region as text, in the order x, y, width, height. It must be the
    // region the template was cut from, or the patch would not be found.
    edit_settings(state, [&](settings::SettingsState& s) {
        s.region = {std::to_string(REGION_X), std::to_string(REGION_Y),
                    std::to_string(REGION_WIDTH), std::to_string(REGION_HEIGHT)};
    });
    NullView view;
    NullScheduler scheduler;
    NullKeys keys;
    test_support::RecordingConsole console;
    detection::SystemClock clock;
    // Declared before the engine because the factory below captures them by reference; they are
    // destroyed after it.
    std::atomic<long> grabs{0};
    std::atomic<long> grab_ns{0};
    detection::EngineContext engine({state, view, scheduler, keys, console, clock, [&] {
                                         return std::make_unique<TimedGrabber>(
                                             platform::open_screen_grabber(), grabs, grab_ns);
                                     }});
    auto run = std::make_shared<detection::RunContext>(1);

    // These three are plain variables: only the consumer thread changes them, and main reads them
    // after joining it. Reading them earlier would be a data race.
    std::vector<double> latencies_ms;
    long matched = 0;
    long found = 0;
    std::vector<std::thread> threads;
    threads.emplace_back([&] { detection::capture_screen_thread(engine, *run); });
    for (int id = 0; id < workers; ++id) {
        // The id is captured by value, since the loop variable changes and is gone while the
        // thread still runs.
        threads.emplace_back([&, id] { detection::matching_thread(engine, *run, id); });
    }
    std::thread consumer([&] {
        while (!run->stop_event.is_set()) {
            // The timeout bounds how long the consumer can miss the stop event when no results
            // come. Results still queued at the stop are left there and counted below.
            auto result = run->result_queue.get_for(std::chrono::milliseconds(100));
            if (!result) continue;
            // The engine was given this same clock, so both times share one zero point. Seconds
            // become milliseconds: 0.012 is recorded as 12.
            latencies_ms.push_back((clock.now_s() - result->frame_data.timestamp) * 1000.0);
            ++matched;
            found += result->match_found ? 1 : 0;
        }
    });
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    // Stop first, then join: the consumer loop ends only on this event. The figures are read after
    // all the joins, when nothing changes them any more.
    run->stop_event.set();
    for (std::thread& t : threads) t.join();
    consumer.join();

    const long in_queue = static_cast<long>(run->frame_queue.size() + run->result_queue.size());
    // Whatever was grabbed but neither came out as a result nor waits in a queue counts as
    // dropped: 300 grabbed, 180 matched and 2 queued give 118.
    const long dropped = grabs - matched - in_queue;
    std::printf("pipeline_bench: region %dx%d, template %dx%d, %d worker(s), %.1f s\n",
                REGION_WIDTH, REGION_HEIGHT, TEMPLATE_RECT.width, TEMPLATE_RECT.height, workers,
                seconds);
    std::printf("  matcher alone: %.1f ms per frame (median)\n", percentile(match_ms, 0.5));
    // The summed nanoseconds become milliseconds before being shared among the grabs; the check
    // avoids dividing by zero when nothing was grabbed.
    std::printf("  grabbed  %7.1f frames/s  (grab %.2f ms each)\n", grabs / seconds,
                grabs > 0 ? grab_ns / 1e6 / static_cast<double>(grabs) : 0.0);
    std::printf("  matched  %7.1f frames/s  (%ld found)\n", matched / seconds, found);
    std::printf("  dropped  %7.1f frames/s\n", dropped / seconds);
    std::printf("  grab to result: mean %.1f ms, p50 %.1f ms, p95 %.1f ms, max %.1f ms\n",
                latencies_ms.empty()
                    ? 0.0
                    : std::accumulate(latencies_ms.begin(), latencies_ms.end(), 0.0) /
                          static_cast<double>(latencies_ms.size()),
                percentile(latencies_ms, 0.5), percentile(latencies_ms, 0.95),
                percentile(latencies_ms, 1.0));
    std::printf("  console lines (failures): %zu\n", console.lines().size());
    return 0;
}
