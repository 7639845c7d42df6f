#pragma once

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "detection/detection_view.h"

namespace detection::testing {

// Records every call as an event ("status:...", "button_text:...", "alert:show",
// "window:resize:VOze:120x90", ...) and keeps the resulting window state. Calls
// come from any thread. The input-error dialog blocks its caller until the test
// dismisses it.
class RecordingView final : public DetectionView {
  public:
    void set_status_text(std::string text) override { record("status:" + text); }
    void set_fps_text(std::string text) override { record("fps:" + text); }
    // Kept apart from the call log: the tooltip follows every frame-rate text.
    void set_fps_tooltip(std::string text) override {
        const std::lock_guard lock(mutex_);
        fps_tooltip_ = std::move(text);
    }
    std::string fps_tooltip() const {
        const std::lock_guard lock(mutex_);
        return fps_tooltip_;
    }
    void set_status_tooltip(std::string text) override { record("status_tooltip:" + text); }
    void set_status_template_note(std::string text) override { record("template_note:" + text); }
    void set_match_value_text(std::string text) override { record("score:" + text); }
    void set_start_button_text(std::string text) override {
        const std::lock_guard lock(mutex_);
        button_text_ = text;
        events_.push_back("button_text:" + text);
    }
    void set_start_button_state(ButtonState state) override {
        const std::lock_guard lock(mutex_);
        button_enabled_ = state == ButtonState::Enabled;
        events_.push_back(button_enabled_ ? "button:enabled" : "button:disabled");
    }
    void show_alert() override {
        const std::lock_guard lock(mutex_);
        alert_shown_ = true;
        events_.push_back("alert:show");
    }
    void show_alert_for_reaction() override {
        const std::lock_guard lock(mutex_);
        alert_shown_ = true;
        events_.push_back("alert:reaction");
    }
    void set_alert_text(std::string text) override { record("alert_text:" + text); }
    void show_run_failure(std::string text) override { record("failure:" + text); }
    void set_frame_warning(std::string text) override { record("frame_warning:" + text); }
    void record_score(const ScoreSample& sample) override {
        const std::lock_guard lock(mutex_);
        scores_.push_back(sample);
    }
    std::vector<ScoreSample> scores() const {
        const std::lock_guard lock(mutex_);
        return scores_;
    }
    void hide_alert() override {
        const std::lock_guard lock(mutex_);
        alert_shown_ = false;
        events_.push_back("alert:hide");
    }
    void show_input_error(std::string message) override {
        std::unique_lock lock(mutex_);
        events_.push_back("dialog:" + message);
        dialogs_.push_back(message);
        const std::size_t ticket = dialogs_.size();
        dismissed_changed_.wait(lock, [&] { return released_ || dismissed_ >= ticket; });
    }
    void release_blocked_dialogs() override {
        const std::lock_guard lock(mutex_);
        released_ = true;
        dismissed_changed_.notify_all();
    }

    void open_window(const std::string& name) override {
        const std::lock_guard lock(mutex_);
        windows_.try_emplace(name, cv::Size());
        events_.push_back("window:open:" + name);
    }
    void set_topmost(const std::string& name) override { record("window:topmost:" + name); }
    void resize_window(const std::string& name, int width_px, int height_px) override {
        const std::lock_guard lock(mutex_);
        windows_[name] = cv::Size(width_px, height_px);
        events_.push_back("window:resize:" + name + ":" + std::to_string(width_px) + "x" +
                          std::to_string(height_px));
    }
    void show_image(const std::string& name, const cv::Mat& image) override {
        const std::lock_guard lock(mutex_);
        windows_.try_emplace(name, image.size());
        shown_images_.push_back(image.clone());
        events_.push_back("window:show:" + name);
    }
    void destroy_window(const std::string& name) override {
        const std::lock_guard lock(mutex_);
        windows_.erase(name);
        events_.push_back("window:destroy:" + name);
    }
    void destroy_all_windows() override {
        const std::lock_guard lock(mutex_);
        windows_.clear();
        events_.push_back("window:destroy_all");
    }

    // Lets the oldest dialog that is still open return.
    void dismiss_dialog() {
        const std::lock_guard lock(mutex_);
        ++dismissed_;
        dismissed_changed_.notify_all();
    }

    std::vector<std::string> events() const {
        const std::lock_guard lock(mutex_);
        return events_;
    }
    bool has_event(const std::string& event) const {
        const std::lock_guard lock(mutex_);
        return std::find(events_.begin(), events_.end(), event) != events_.end();
    }
    int count_events(const std::string& prefix) const {
        const std::lock_guard lock(mutex_);
        return static_cast<int>(std::count_if(events_.begin(), events_.end(), [&](const auto& e) {
            return e.rfind(prefix, 0) == 0;
        }));
    }
    // The last event that starts with the prefix, without the prefix; "" if none.
    std::string last(const std::string& prefix) const {
        const std::lock_guard lock(mutex_);
        for (auto it = events_.rbegin(); it != events_.rend(); ++it) {
            if (it->rfind(prefix, 0) == 0) return it->substr(prefix.size());
        }
        return {};
    }
    std::string status() const { return last("status:"); }
    std::string button_text() const {
        const std::lock_guard lock(mutex_);
        return button_text_;
    }
    bool button_enabled() const {
        const std::lock_guard lock(mutex_);
        return button_enabled_;
    }
    bool alert_shown() const {
        const std::lock_guard lock(mutex_);
        return alert_shown_;
    }
    std::map<std::string, cv::Size> open_windows() const {
        const std::lock_guard lock(mutex_);
        return windows_;
    }
    std::vector<cv::Mat> shown_images() const {
        const std::lock_guard lock(mutex_);
        return shown_images_;
    }
    std::vector<std::string> dialogs() const {
        const std::lock_guard lock(mutex_);
        return dialogs_;
    }

  private:
    void record(std::string event) {
        const std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }

    mutable std::mutex mutex_;
    std::string fps_tooltip_;
    std::condition_variable dismissed_changed_;
    std::vector<std::string> events_;
    std::string button_text_ = "开启识别";
    bool button_enabled_ = true;
    bool alert_shown_ = false;
    std::map<std::string, cv::Size> windows_;
    std::vector<cv::Mat> shown_images_;
    std::vector<ScoreSample> scores_;
    std::vector<std::string> dialogs_;
    std::size_t dismissed_ = 0;
    bool released_ = false;
};

}  // namespace detection::testing
