#include "detection/run/run_control.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "common/text_format.h"
#include "detection/frame/capture_worker.h"
#include "detection/frame/matching_worker.h"
#include "detection/report/result_display.h"
#include "detection/required_number.h"
#include "detection/run/single_thread_loop.h"
#include "matching/thread_buffers.h"
#include "platform/precise_wait.h"
#include "platform/thread_priority.h"

namespace detection {
namespace {

// The clean-up waits, polling, for the stopped run's threads to end, so that
// none of them can post after it; every wait of a run thread is bounded, and a
// thread that still has not ended after CLEANUP_WAIT_LIMIT is left to end by
// itself (it is joined later).
constexpr std::chrono::milliseconds CLEANUP_POLL{50};
constexpr std::chrono::milliseconds CLEANUP_WAIT_LIMIT{2000};

// Why a template cannot be found in the region at all: it is larger than the
// region in some direction. Nothing when it fits, or when the region texts do
// not read (the run's own validation reports those).
std::optional<std::string> template_larger_than_region(const cv::Mat& image,
                                                       const settings::RegionTexts& region) {
    int width = 0;
    int height = 0;
    try {
        width = required_int(region.width);
        height = required_int(region.height);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (width <= 0 || height <= 0 || (image.cols <= width && image.rows <= height)) {
        return std::nullopt;
    }
    return "模板 (" + std::to_string(image.cols) + "x" + std::to_string(image.rows) +
           ") 大于检测区域 (" + std::to_string(width) + "x" + std::to_string(height) +
           ")，无法匹配";
}

}  // namespace

RunControl::RunControl(EngineServices services)
    : engine_(std::move(services)), self_(std::make_shared<RunControl*>(this)) {}

RunControl::~RunControl() {
    shutdown();
}

void RunControl::toggle_matching() {
    if (shut_down_) return;
    switch (engine_.run_state.phase()) {
        case RunPhase::Idle:
            start_run();
            break;
        case RunPhase::Running:
            stop_run();
            break;
        case RunPhase::Stopping:
            break;  // the button is disabled until the clean-up
    }
}

void RunControl::start_run() {
    EngineServices& s = engine_.services;
    if (s.state.template_path().empty()) {
        s.view.set_status_text("请先选择模板图片！");
        return;
    }
    if (!s.state.current_template()) {
        // A run without the image would fail on every frame.
        const std::string message = "模板图片未加载: " + s.state.template_path() +
                                    "\n请确认文件存在且是PNG、JPEG或BMP彩色图片";
        s.view.set_status_text("模板图片未加载: " + s.state.template_path());
        s.view.show_input_error(message);
        return;
    }
    // The record the run starts with: its region, mode and worker count.
    const std::shared_ptr<const settings::SettingsState> settings = s.state.settings();
    // Every template of the set must fit: one that cannot would fail each frame.
    const std::shared_ptr<const TemplateSet> templates = s.state.template_set();
    for (std::size_t i = 0; templates && i < templates->size(); ++i) {
        const NamedTemplate& templ = (*templates)[i];
        auto too_large = template_larger_than_region(*templ.image, settings->region);
        if (!too_large) continue;
        if (i > 0) *too_large = templ.name + ": " + *too_large;
        s.view.set_status_text(*too_large);
        s.view.show_input_error(*too_large + "\n请扩大检测区域，或重新截取模板");
        return;
    }
    join_finished_runs();
    const RunState::RunId id = engine_.run_state.begin_run();
    s.view.set_start_button_text("停止识别");
    // A fresh stop signal and fresh queues: nothing of an earlier run reaches them.
    const std::shared_ptr<RunContext> previous =
        std::exchange(current_run_, std::make_shared<RunContext>(id));
    if (previous) {
        previous->frame_queue.clear();
        previous->result_queue.clear();
    }
    // The run's timing scope asked the system for fine timing: said once.
    if (const std::string note = platform::take_timing_note(); !note.empty()) {
        s.console.print_line(note);
    }
    // The key hook stays for the whole run: a block only adds its key.
    // Its notice says that the system had dropped the hook and it is back.
    run_key_hook_ = s.keys.hold_hook_for_run(
        [&console = s.console, &view = s.view, &figures = engine_.performance](std::string text) {
            figures.record_hook_reinstall();
            console.print_line(text);
            view.show_run_failure(std::move(text));
        });
    if (settings->use_multithread) {
        start_multithread_matching(settings->thread_count);
        return;
    }
    try {
        spawn(current_run_, platform::ThreadRole::Matching, screen_template_matching);
    } catch (const std::exception& failure) {
        fail_start(common::describe_failure(failure));
    }
}

void RunControl::start_multithread_matching(const std::string& thread_count) {
    EngineServices& s = engine_.services;
    try {
        const long long wanted = required_whole_number(thread_count);
        const int count = static_cast<int>(
            std::clamp<long long>(wanted, MIN_MATCHING_THREADS, MAX_MATCHING_THREADS));
        matching_threads_ = count;
        current_run_->pace.set_workers(count);
        // Posted before the threads start, so that a status that one of them
        // posts at once (a grabber that cannot be opened) is not overwritten.
        s.view.set_status_text("多线程模式启动，使用 " + std::to_string(count) + " 个匹配线程");
        spawn(current_run_, platform::ThreadRole::Capture, capture_screen_thread);
        for (int thread_id = 0; thread_id < count; ++thread_id) {
            spawn(current_run_, platform::ThreadRole::Matching,
                  [thread_id](EngineContext& engine, RunContext& run) {
                      matching_thread(engine, run, thread_id);
                  });
        }
        spawn(current_run_, platform::ThreadRole::Reporting, display_result_thread);
    } catch (const std::exception& failure) {
        fail_start(common::describe_failure(failure));
    }
}

void RunControl::fail_start(const std::string& description) {
    EngineServices& s = engine_.services;
    s.view.set_status_text("启动多线程匹配失败: " + description);
    engine_.run_state.fail_start();
    s.view.set_start_button_text("开启识别");
    current_run_->stop();  // threads already started end by themselves
    run_key_hook_.reset();
}

void RunControl::spawn(const std::shared_ptr<RunContext>& run, platform::ThreadRole role,
                       std::function<void(EngineContext&, RunContext&)> body) {
    if (runs_.empty() || runs_.back().run != run) runs_.push_back({run, {}});
    run->threads_alive.fetch_add(1);
    try {
        runs_.back().threads.emplace_back([this, run, role, body = std::move(body)] {
            platform::set_current_thread_role(role);
            try {
                body(engine_, *run);
            } catch (...) {
                // Every body reports its own failures; nothing may end the program.
            }
            matching::release_thread_buffers();
            run->threads_alive.fetch_sub(1);
        });
    } catch (...) {
        run->threads_alive.fetch_sub(1);
        throw;
    }
}

void RunControl::stop_run() {
    EngineServices& s = engine_.services;
    s.console.print_line("[停止] 开始停止识别...");
    // Said before the run's threads are told: a loop that ends at once puts
    // "开启识别" back after this, never before it.
    s.view.set_start_button_text("停止中...");
    s.view.set_start_button_state(ButtonState::Disabled);
    s.view.set_status_text("正在停止识别...");
    current_run_->stop();
    engine_.run_state.begin_stop();
    schedule_cleanup(current_run_, CLEANUP_DELAY, std::chrono::milliseconds{0});
}

void RunControl::schedule_cleanup(std::shared_ptr<RunContext> run, std::chrono::milliseconds delay,
                                  std::chrono::milliseconds waited) {
    const std::weak_ptr<RunControl*> self = self_;
    engine_.services.scheduler.schedule(delay, [self, run = std::move(run), waited] {
        const auto alive = self.lock();
        if (!alive || (*alive)->shut_down_) return;
        RunControl& control = **alive;
        if (run->threads_alive.load() > 0 && waited < CLEANUP_WAIT_LIMIT) {
            control.schedule_cleanup(run, CLEANUP_POLL, waited + CLEANUP_POLL);
            return;
        }
        // Queued behind whatever the run's threads posted before they ended.
        control.engine_.services.scheduler.schedule(std::chrono::milliseconds{0}, [self, run] {
            const auto still_alive = self.lock();
            if (still_alive && !(*still_alive)->shut_down_) (*still_alive)->cleanup_after_stop(run);
        });
    });
}

void RunControl::cleanup_after_stop(const std::shared_ptr<RunContext>& run) {
    EngineServices& s = engine_.services;
    s.console.print_line("[停止] 清理资源...");
    const std::size_t cleared_frame = run->frame_queue.clear();
    s.console.print_line("[停止] 清理了 " + std::to_string(cleared_frame) + " 个帧队列项");
    const std::size_t cleared_result = run->result_queue.clear();
    s.console.print_line("[停止] 清理了 " + std::to_string(cleared_result) + " 个结果队列项");
    s.view.destroy_all_windows();
    s.view.hide_alert();
    s.view.set_start_button_text("开启识别");
    s.view.set_start_button_state(ButtonState::Enabled);
    s.view.set_fps_text(IDLE_FPS_TEXT);
    s.view.set_status_text("已停止识别");
    s.console.print_line("[停止] 识别已完全停止");
    engine_.run_state.finish_stop();
    run_key_hook_.reset();
    join_finished_runs();
}

void RunControl::join_finished_runs() {
    const auto finished = [](RunThreads& entry) {
        if (entry.run->threads_alive.load() > 0) return false;
        for (std::thread& thread : entry.threads) thread.join();  // ended: returns at once
        return true;
    };
    std::erase_if(runs_, finished);
}

void RunControl::shutdown() {
    if (shut_down_) return;
    shut_down_ = true;
    if (engine_.run_state.is_running()) engine_.run_state.begin_stop();
    for (RunThreads& entry : runs_) entry.run->stop();
    engine_.services.view.release_blocked_dialogs();
    for (RunThreads& entry : runs_) {
        for (std::thread& thread : entry.threads) thread.join();
    }
    runs_.clear();
    run_key_hook_.reset();
}

int RunControl::live_thread_count() const {
    int alive = 0;
    for (const RunThreads& entry : runs_) alive += entry.run->threads_alive.load();
    return alive;
}

std::size_t RunControl::frame_queue_size() const {
    return current_run_ ? current_run_->frame_queue.size() : 0;
}

std::size_t RunControl::result_queue_size() const {
    return current_run_ ? current_run_->result_queue.size() : 0;
}

}  // namespace detection
