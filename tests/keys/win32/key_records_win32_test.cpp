// What reaches a low-level hook when the virtual keyboard presses and releases
// each key of the catalogue, under Wine: one key-down and one key-up per key,
// with the key's set-1 scan code, the extended flag exactly for the extended
// keys, and the virtual key where one is sent (a scan-code injection reaches
// hooks with virtual key 0 under Wine; on Windows with the translated one).
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/console.h"
#include "keys/Keyboard_interface.h"
#include "keys/key_catalogue.h"
#include "platform/input.h"
#include "platform/key_hook.h"
#include "support/recording_console.h"
#include "test_windows.h"

namespace keys {
namespace {

constexpr ULONG_PTR SENTINEL_MARKER = 0x53454E54;  // "SENT"
constexpr WORD SENTINEL_VK = 0x87;                 // F24
constexpr auto WAIT_LIMIT = std::chrono::seconds(10);

struct HookEvent {
    bool up;
    int virtual_key;
    int scan_code;
    bool extended;
    bool operator==(const HookEvent&) const = default;
};

void PrintTo(const HookEvent& e, std::ostream* out) {
    *out << (e.up ? "up" : "down") << " vk " << e.virtual_key << " scan " << e.scan_code
         << (e.extended ? " extended" : "");
}

// A low-level keyboard hook of the test on a thread with a message loop. It
// records the events that the program marked as its own and counts the
// sentinels, which it swallows.
class HookRecorder {
  public:
    HookRecorder() {
        std::promise<DWORD> started;
        auto id = started.get_future();
        thread_ = std::thread([this, &started] {
            self_ = this;
            MSG message{};
            PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
            HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, proc, GetModuleHandleW(nullptr), 0);
            started.set_value(GetCurrentThreadId());
            while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
            if (hook != nullptr) UnhookWindowsHookEx(hook);
        });
        thread_id_ = id.get();
    }
    ~HookRecorder() {
        PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
        thread_.join();
        self_ = nullptr;
    }

    // The events recorded since the last call, once the sentinel sent now
    // has come through (every earlier event has then been seen).
    std::optional<std::vector<HookEvent>> take_until_sentinel() {
        int expected = 0;
        {
            const std::lock_guard lock(mutex_);
            expected = sentinels_ + 1;
        }
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = SENTINEL_VK;
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        input.ki.dwExtraInfo = SENTINEL_MARKER;
        if (SendInput(1, &input, sizeof(input)) != 1) return std::nullopt;
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, WAIT_LIMIT, [&] { return sentinels_ >= expected; })) {
            return std::nullopt;
        }
        return std::exchange(events_, {});
    }

  private:
    static LRESULT CALLBACK proc(int code, WPARAM message, LPARAM data) {
        if (code == HC_ACTION && self_ != nullptr) {
            const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
            if (event->dwExtraInfo == SENTINEL_MARKER) {
                {
                    const std::lock_guard lock(self_->mutex_);
                    ++self_->sentinels_;
                }
                self_->changed_.notify_all();
                return 1;
            }
            if (event->dwExtraInfo == platform::INJECTED_EVENT_MARKER) {
                const std::lock_guard lock(self_->mutex_);
                self_->events_.push_back(
                    {message == WM_KEYUP || message == WM_SYSKEYUP, static_cast<int>(event->vkCode),
                     static_cast<int>(event->scanCode), (event->flags & LLKHF_EXTENDED) != 0});
            }
        }
        return CallNextHookEx(nullptr, code, message, data);
    }

    static inline HookRecorder* self_ = nullptr;
    std::thread thread_;
    DWORD thread_id_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<HookEvent> events_;
    int sentinels_ = 0;
};

struct Expected {
    int scan_code;
    bool extended;
    int virtual_key;  // 0: sent by scan code, not checked
};

// Every catalogue key by "area.key": set-1 scan codes of a US keyboard, the
// extended flag of the keys that a real keyboard sends with E0, and the
// virtual key of the keys that are sent with one.
const std::map<std::string, Expected>& expected_records() {
    static const std::map<std::string, Expected> table = [] {
        std::map<std::string, Expected> t;
        const char* letters = "abcdefghijklmnopqrstuvwxyz";
        const int letter_scans[] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                    0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                    0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
        for (int i = 0; i < 26; ++i) {
            t["alpha." + std::string(1, letters[i])] = {letter_scans[i], false, 'A' + i};
        }
        for (int d = 0; d <= 9; ++d) {
            t["number." + std::to_string(d)] = {d == 0 ? 0x0B : 0x01 + d, false, '0' + d};
        }
        const int numpad_digit_scans[] = {0x52, 0x4F, 0x50, 0x51, 0x4B,
                                          0x4C, 0x4D, 0x47, 0x48, 0x49};
        for (int d = 0; d <= 9; ++d) {
            t["numpad." + std::to_string(d)] = {numpad_digit_scans[d], false, 0};
        }
        t["numpad.*"] = {0x37, false, 0};
        t["numpad.+"] = {0x4E, false, 0};
        t["numpad.-"] = {0x4A, false, 0};
        t["numpad.."] = {0x53, false, 0};
        t["numpad./"] = {0x35, true, 0};
        t["numpad.enter"] = {0x1C, true, 0};
        for (int f = 1; f <= 12; ++f) {
            const int scan = f <= 10 ? 0x3A + f : (f == 11 ? 0x57 : 0x58);
            t["function.f" + std::to_string(f)] = {scan, false, 0x6F + f};
        }
        const std::pair<const char*, Expected> named[] = {
            {"special.tab", {0x0F, false, 0x09}},     {"special.caps lock", {0x3A, false, 0x14}},
            {"special.shift", {0x2A, false, 0x10}},   {"special.shift_l", {0x2A, false, 0xA0}},
            {"special.shift_r", {0x36, false, 0xA1}}, {"special.ctrl", {0x1D, false, 0x11}},
            {"special.ctrl_l", {0x1D, false, 0xA2}},  {"special.ctrl_r", {0x1D, true, 0xA3}},
            {"special.alt", {0x38, false, 0x12}},     {"special.alt_l", {0x38, false, 0xA4}},
            {"special.alt_r", {0x38, true, 0xA5}},    {"special.enter", {0x1C, false, 0x0D}},
            {"special.space", {0x39, false, 0x20}},   {"special.backspace", {0x0E, false, 0x08}},
            {"special.`", {0x29, false, 0xC0}},       {"special.-", {0x0C, false, 0xBD}},
            {"special.=", {0x0D, false, 0xBB}},       {"special.[", {0x1A, false, 0xDB}},
            {"special.]", {0x1B, false, 0xDD}},       {"special.\\", {0x2B, false, 0xDC}},
            {"special.;", {0x27, false, 0xBA}},       {"special.'", {0x28, false, 0xDE}},
            {"special.,", {0x33, false, 0xBC}},       {"special..", {0x34, false, 0xBE}},
            {"special./", {0x35, false, 0xBF}},       {"edit.insert", {0x52, true, 0x2D}},
            {"edit.delete", {0x53, true, 0x2E}},      {"edit.home", {0x47, true, 0x24}},
            {"edit.end", {0x4F, true, 0x23}},         {"edit.page up", {0x49, true, 0x21}},
            {"edit.page down", {0x51, true, 0x22}},   {"arrow.up", {0x48, true, 0x26}},
            {"arrow.down", {0x50, true, 0x28}},       {"arrow.left", {0x4B, true, 0x25}},
            {"arrow.right", {0x4D, true, 0x27}},      {"other.scroll lock", {0x46, false, 0x91}},
            {"other.pause", {0x45, false, 0x13}},
        };
        for (const auto& [id, e] : named) t[id] = e;
        return t;
    }();
    return table;
}

TEST(KeyRecordsWin32Test, EveryCatalogueKeyGoesOutOnceDownOnceUpWithItsCodes) {
    test_support::TestWindows windows;
    windows.focus_window();
    HookRecorder recorder;
    const KeyboardDevices devices{std::shared_ptr<platform::Input>(platform::open_input()),
                                  std::shared_ptr<platform::KeyHook>(platform::open_key_hook()),
                                  std::make_shared<test_support::RecordingConsole>()};
    VirtualKeyboard keyboard(devices);
    ASSERT_TRUE(recorder.take_until_sentinel());
    int checked = 0;
    for (const KeyArea& area : KEYBOARD_MAPPINGS) {
        for (const CatalogueEntry& entry : area.entries) {
            const std::string id = area.name + "." + entry.key;
            SCOPED_TRACE(id);
            const auto expected = expected_records().find(id);
            ASSERT_NE(expected, expected_records().end()) << "no expectation for a catalogue key";
            ASSERT_TRUE(keyboard.press_key_by_name(entry.key, area.name));
            ASSERT_TRUE(keyboard.release_key_by_name(entry.key, area.name));
            const auto events = recorder.take_until_sentinel();
            ASSERT_TRUE(events) << "the sentinel never came through";
            const Expected& e = expected->second;
            ASSERT_EQ(events->size(), 2u) << "one key-down and one key-up";
            for (std::size_t i = 0; i < 2; ++i) {
                HookEvent want{i == 1,
                               e.virtual_key != 0 ? e.virtual_key : (*events)[i].virtual_key,
                               e.scan_code, e.extended};
                EXPECT_EQ((*events)[i], want);
            }
            ++checked;
        }
    }
    EXPECT_EQ(checked, static_cast<int>(expected_records().size()));
}

}  // namespace
}  // namespace keys
