/*
 * Shows frames in a topmost Win32 popup and passes its key messages to a handler. Frames are drawn
 * into a memory bitmap and copied from there to the window, so the bitmap always holds the picture
 * that paint_all needs for a repaint. Messages reach window_proc through pump or directly from
 * Windows, and it finds its object through the pointer stored with the window. The handler
 * therefore runs inside the thread that pumps, and key input arrives only while messages are being
 * processed.
 */
#include "meter_sim/win32/gdi_window.h"

#include <stdexcept>

namespace meter_sim {
namespace {

const wchar_t* const WINDOW_CLASS = L"meter_sim_window";
constexpr LONG_PTR NO_USER_DATA = 0;
constexpr int BYTES_PER_PIXEL = 4;

// Letter keys only (the simulator's options accept nothing else).
int virtual_key(const std::string& key_name) {
    if (key_name.size() == 1 && key_name[0] >= 'a' && key_name[0] <= 'z') {
        // Virtual-key codes of letters equal their upper-case ASCII codes, so "d" (100) becomes
        // 68. Any other name throws.
        return key_name[0] - 'a' + 'A';
    }
    throw std::invalid_argument("not a letter key: " + key_name);
}

// The reverse of virtual_key for letters: 68 gives "d". Other keys get a name made from their
// number, so the space bar (32) is "vk32".
std::string key_name_of(WPARAM virtual_key_code) {
    if (virtual_key_code >= 'A' && virtual_key_code <= 'Z') {
        return std::string(1, static_cast<char>(virtual_key_code - 'A' + 'a'));
    }
    return "vk" + std::to_string(virtual_key_code);
}

}  // namespace

GdiWindow::GdiWindow(int x, int y, int width, int height, KeyHandler on_key)
    : width_(width), height_(height), on_key_(std::move(on_key)) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = WINDOW_CLASS;
    RegisterClassW(&window_class);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // Row 0 of the bitmap is then the top row, as in a cv::Mat, and put can lay a matrix over the
    // bits without flipping.
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    memory_dc_ = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(memory_dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (memory_dc_ == nullptr || bitmap_ == nullptr) {
        if (memory_dc_ != nullptr) DeleteDC(memory_dc_);
        throw std::runtime_error("cannot make the drawing surface");
    }
    pixels_ = static_cast<unsigned char*>(bits);
    // The DC's original bitmap is kept because it must be selected back before bitmap_ can be
    // deleted.
    old_bitmap_ = SelectObject(memory_dc_, bitmap_);

    // Passing this lets window_proc learn the object during creation. The drawing surface is made
    // first, so it is ready when the first paint message comes.
    window_ = CreateWindowExW(WS_EX_TOPMOST, WINDOW_CLASS, L"meter-sim", WS_POPUP, x, y, width,
                              height, nullptr, nullptr, instance, this);
    if (window_ == nullptr) {
        SelectObject(memory_dc_, old_bitmap_);
        DeleteObject(bitmap_);
        DeleteDC(memory_dc_);
        throw std::runtime_error("cannot make the window (error " + std::to_string(GetLastError()) +
                                 ")");
    }
    // Shown only after window_ is assigned: UpdateWindow sends WM_PAINT straight to window_proc,
    // and paint_all uses that member.
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
    keep_focus();
}

GdiWindow::~GdiWindow() {
    // DestroyWindow sends messages of its own. With the pointer cleared, window_proc leaves them
    // to the default handler and no longer calls into an object being torn down.
    SetWindowLongPtrW(window_, GWLP_USERDATA, NO_USER_DATA);
    DestroyWindow(window_);
    SelectObject(memory_dc_, old_bitmap_);
    DeleteObject(bitmap_);
    DeleteDC(memory_dc_);
}

void GdiWindow::put(const cv::Mat& frame_bgr, const cv::Rect& area) {
    const cv::Rect clipped = area & cv::Rect(0, 0, width_, height_);
    // The matrix is a view of the bitmap's memory. Rows of 32-bit pixels need no padding, so the
    // stride is exactly width times 4.
    cv::Mat target(height_, width_, CV_8UC4, pixels_,
                   static_cast<std::size_t>(width_) * BYTES_PER_PIXEL);
    cv::Mat target_area = target(clipped);
    const cv::Mat source = frame_bgr(clipped);
    for (int row = 0; row < clipped.height; ++row) {
        const auto* from = source.ptr<cv::Vec3b>(row);
        auto* to = target_area.ptr<cv::Vec4b>(row);
        for (int col = 0; col < clipped.width; ++col)
            to[col] = {from[col][0], from[col][1], from[col][2], 255};
    }
    // GDI may batch its calls, so earlier drawing that touches the bitmap is finished here.
    GdiFlush();  // the DIB section's pixels are complete before the copy
    const HDC window_dc = GetDC(window_);
    BitBlt(window_dc, clipped.x, clipped.y, clipped.width, clipped.height, memory_dc_, clipped.x,
           clipped.y, SRCCOPY);
    ReleaseDC(window_, window_dc);
    // Forces the copy out of the batch, so that a caller timing the frame after put returns does
    // not stamp it too early.
    GdiFlush();
}

void GdiWindow::paint_all() {
    PAINTSTRUCT paint{};
    // BeginPaint marks the window as painted; without it Windows would keep sending WM_PAINT.
    const HDC dc = BeginPaint(window_, &paint);
    BitBlt(dc, 0, 0, width_, height_, memory_dc_, 0, 0, SRCCOPY);
    EndPaint(window_, &paint);
}

bool GdiWindow::pump(int timeout_ms) {
    // A timeout of 0 or less skips the wait and handles only what is already queued.
    if (timeout_ms > 0) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(timeout_ms), QS_ALLINPUT);
    }
    MSG message{};
    // Empties the queue completely, because the wait above wakes for newly arrived messages and
    // would sleep on ones left over from an earlier look.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
        if (message.message == WM_QUIT) close_requested_ = true;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return close_requested_;
}

void GdiWindow::keep_focus() {
    // Returning early keeps focus_takebacks_ a count of the times the window was found out of the
    // foreground, not of the calls.
    if (GetForegroundWindow() == window_) return;
    ++focus_takebacks_;
    SetForegroundWindow(window_);
    SetActiveWindow(window_);
    SetFocus(window_);
}

bool GdiWindow::is_key_down(const std::string& key_name) {
    // The top bit tells whether the key is down at this moment; the other bits are ignored.
    return (GetAsyncKeyState(virtual_key(key_name)) & 0x8000) != 0;
}

void GdiWindow::send_key(const std::string& key_name, KeyMotion motion) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<WORD>(virtual_key(key_name));
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(input.ki.wVk, MAPVK_VK_TO_VSC));
    // No flag means a press. Without KEYEVENTF_SCANCODE the virtual key identifies the key, and
    // the scan code is filled in for programs that read it.
    input.ki.dwFlags = motion == KeyMotion::Up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof(input));
}

LRESULT CALLBACK GdiWindow::window_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    // WM_NCCREATE carries the pointer given to CreateWindowExW. Messages that come before it find
    // no object and get the default handling.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<GdiWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, w, l);
    switch (message) {
        case WM_KEYDOWN:
        // Keys pressed with Alt held arrive as the SYS variants. Returning 0 keeps the default
        // handler from acting on them, such as closing on Alt+F4. A held key sends this message
        // repeatedly, and each one reaches the handler as Down.
        case WM_SYSKEYDOWN:
            self->on_key_(KeyMotion::Down, key_name_of(w));
            return 0;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            self->on_key_(KeyMotion::Up, key_name_of(w));
            return 0;
        case WM_PAINT:
            self->paint_all();
            return 0;
        case WM_CLOSE:
            // Only noted, for pump to return. The default handler would destroy the window here,
            // while the object still uses it.
            self->close_requested_ = true;
            return 0;
        default:
            return DefWindowProcW(window, message, w, l);
    }
}

}  // namespace meter_sim
