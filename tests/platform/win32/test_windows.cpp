#include "test_windows.h"

#include <future>
#include <stdexcept>

#include "support/wait.h"

namespace test_support {
namespace {

constexpr UINT RUN_TASK_MESSAGE = WM_APP + 1;
constexpr const wchar_t* WINDOW_CLASS = L"MeterlockTestWindow";
constexpr int FOCUS_WINDOW_SIZE = 64;
constexpr int SCAN_CODE_SHIFT = 16;
constexpr LPARAM SCAN_CODE_MASK = 0xFF;
constexpr LPARAM EXTENDED_BIT = 1 << 24;

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* owner = reinterpret_cast<TestWindows*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if (owner != nullptr) {
                const bool up = message == WM_KEYUP || message == WM_SYSKEYUP;
                owner->record({up ? KeyEventType::Release : KeyEventType::Press,
                               static_cast<int>(wparam),
                               static_cast<int>((lparam >> SCAN_CODE_SHIFT) & SCAN_CODE_MASK),
                               (lparam & EXTENDED_BIT) != 0});
            }
            return 0;
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace

TestWindows::TestWindows() {
    std::promise<DWORD> started;
    auto id = started.get_future();
    thread_ = std::thread([&started] {
        MSG message{};
        PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = window_proc;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = WINDOW_CLASS;
        RegisterClassW(&window_class);
        started.set_value(GetCurrentThreadId());
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (message.hwnd == nullptr && message.message == RUN_TASK_MESSAGE) {
                (*reinterpret_cast<std::function<void()>*>(message.lParam))();
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    });
    thread_id_ = id.get();
}

TestWindows::~TestWindows() {
    run_on_window_thread([this] {
        for (HWND window : windows_) DestroyWindow(window);
    });
    PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
    thread_.join();
}

void TestWindows::run_on_window_thread(std::function<void()> task) {
    std::promise<void> done;
    std::function<void()> wrapped = [&] {
        task();
        done.set_value();
    };
    auto finished = done.get_future();
    if (!PostThreadMessageW(thread_id_, RUN_TASK_MESSAGE, 0, reinterpret_cast<LPARAM>(&wrapped))) {
        throw std::runtime_error("cannot reach the window thread");
    }
    finished.get();
}

void TestWindows::focus_window() {
    run_on_window_thread([this] {
        if (focus_ == nullptr) {
            focus_ = CreateWindowExW(WS_EX_TOPMOST, WINDOW_CLASS, L"keys", WS_POPUP | WS_VISIBLE, 0,
                                     0, FOCUS_WINDOW_SIZE, FOCUS_WINDOW_SIZE, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
            SetWindowLongPtrW(focus_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
            windows_.push_back(focus_);
        }
        SetForegroundWindow(focus_);
        SetFocus(focus_);
    });
    if (!wait_until([&] { return GetForegroundWindow() == focus_; })) {
        throw std::runtime_error("the test window did not become the foreground window");
    }
}

void TestWindows::paint(int x, int y, int width, int height, unsigned long rgb) {
    const COLORREF colour = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    HWND window = nullptr;
    run_on_window_thread([&] {
        window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, WINDOW_CLASS,
                                 L"paint", WS_POPUP, x, y, width, height, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        windows_.push_back(window);
        ShowWindow(window, SW_SHOWNOACTIVATE);
        HDC dc = GetDC(window);
        HBRUSH brush = CreateSolidBrush(colour);
        const RECT all{0, 0, width, height};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        ReleaseDC(window, dc);
        GdiFlush();
    });
    // The paint reaches the screen once the window thread has pumped again;
    // wait until the screen shows it.
    const bool shown = wait_until([&] {
        HDC screen = GetDC(nullptr);
        const COLORREF seen = GetPixel(screen, x + width / 2, y + height / 2);
        ReleaseDC(nullptr, screen);
        if (seen != colour) {
            run_on_window_thread([&] {
                HDC dc = GetDC(window);
                HBRUSH brush = CreateSolidBrush(colour);
                const RECT all{0, 0, width, height};
                FillRect(dc, &all, brush);
                DeleteObject(brush);
                ReleaseDC(window, dc);
            });
        }
        return seen == colour;
    });
    if (!shown) throw std::runtime_error("a painted test window did not reach the screen");
}

void TestWindows::record(const KeyMessage& key) {
    std::lock_guard lock(mutex_);
    received_.push_back(key);
}

bool TestWindows::wait_for(const std::function<bool(const KeyMessage&)>& match) {
    return wait_until([&] {
        std::lock_guard lock(mutex_);
        for (const auto& received : received_) {
            if (match(received)) return true;
        }
        return false;
    });
}

bool TestWindows::wait_for_key(KeyEventType type, int virtual_key) {
    return wait_for(
        [&](const KeyMessage& key) { return key.type == type && key.virtual_key == virtual_key; });
}

bool TestWindows::wait_for_scan_code(KeyEventType type, int scan_code) {
    return wait_for(
        [&](const KeyMessage& key) { return key.type == type && key.scan_code == scan_code; });
}

bool TestWindows::received_key(int virtual_key) {
    std::lock_guard lock(mutex_);
    for (const auto& received : received_) {
        if (received.virtual_key == virtual_key) return true;
    }
    return false;
}

std::vector<KeyMessage> TestWindows::received() {
    std::lock_guard lock(mutex_);
    return received_;
}

void TestWindows::clear() {
    std::lock_guard lock(mutex_);
    received_.clear();
}

}  // namespace test_support
