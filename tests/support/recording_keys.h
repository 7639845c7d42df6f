#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "keys/key_reaction.h"

namespace detection::testing {

// Stands in for the key reaction: records the calls in order and reports the
// keys that the test says are held.
class RecordingKeys final : public keys::KeyReaction {
  public:
    keys::BackKeyTap press_back_key() override {
        const std::lock_guard lock(mutex_);
        calls_.push_back("press_back_key");
        last_key_down_s_ =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        return tap_result_;
    }
    double last_key_down_s() const override {
        const std::lock_guard lock(mutex_);
        return last_key_down_s_;
    }
    std::vector<keys::PressedKey> get_pressed_configured_keys() override {
        const std::lock_guard lock(mutex_);
        calls_.push_back("get_pressed_configured_keys");
        return held_;
    }
    keys::HeldKeyRelease release_specific_key(const std::string& key_type,
                                              const keys::PressedKey& key_info, int screen_x,
                                              int screen_y) override {
        record("release:" + key_type + ":" + key_info.display + ":" + std::to_string(screen_x) +
               "," + std::to_string(screen_y));
        const std::lock_guard lock(mutex_);
        return release_result_;
    }

    // Holds the run's notice, as a hook facility that Windows may drop does.
    std::shared_ptr<void> hold_hook_for_run(std::function<void(std::string)> notice) override {
        const std::lock_guard lock(mutex_);
        hook_notice_ = std::move(notice);
        return std::make_shared<int>(0);
    }
    // The facility's thread says that it installed the dropped hook again.
    bool report_hook_reinstalled(const std::string& text) {
        std::function<void(std::string)> notice;
        {
            const std::lock_guard lock(mutex_);
            notice = hook_notice_;
        }
        if (notice) notice(text);
        return static_cast<bool>(notice);
    }

    // What the next releases report (released unless the test says otherwise).
    void set_release_result(keys::HeldKeyRelease result) {
        const std::lock_guard lock(mutex_);
        release_result_ = result;
    }

    // What the next taps report (sent unless the test says otherwise).
    void set_tap_result(keys::BackKeyTap result) {
        const std::lock_guard lock(mutex_);
        tap_result_ = result;
    }

    void hold(std::vector<keys::PressedKey> keys) {
        const std::lock_guard lock(mutex_);
        held_ = std::move(keys);
    }
    std::vector<std::string> calls() const {
        const std::lock_guard lock(mutex_);
        return calls_;
    }

  private:
    void record(std::string call) {
        const std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    mutable std::mutex mutex_;
    std::vector<keys::PressedKey> held_;
    keys::BackKeyTap tap_result_ = keys::BackKeyTap::Sent;
    keys::HeldKeyRelease release_result_ = keys::HeldKeyRelease::Released;
    double last_key_down_s_ = 0.0;
    std::vector<std::string> calls_;
    std::function<void(std::string)> hook_notice_;
};

}  // namespace detection::testing
