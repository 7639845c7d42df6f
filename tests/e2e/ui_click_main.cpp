// e2e-ui start|close: clicks "开启识别" of the running control window, or asks
// the window to close, on the DISPLAY server. Exit 0 on success.
#include <cstdio>
#include <cstring>

#include "ui_driver.h"

namespace {
constexpr const char* CONTROL_WINDOW_TITLE = "CorvelNBA2KOL Ai锁扣篮条工具";
constexpr int WINDOW_TIMEOUT_MS = 30000;
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || (std::strcmp(argv[1], "start") != 0 && std::strcmp(argv[1], "close") != 0)) {
        std::fprintf(stderr, "usage: %s start|close\n", argv[0]);
        return 2;
    }
    e2e::UiDriver driver;
    const auto window = driver.wait_for_window(CONTROL_WINDOW_TITLE, WINDOW_TIMEOUT_MS);
    if (!window) {
        std::fprintf(stderr, "e2e-ui: control window not found\n");
        return 1;
    }
    if (std::strcmp(argv[1], "close") == 0) {
        driver.request_close(*window);
        return 0;
    }
    const auto button = driver.find_start_button(*window, WINDOW_TIMEOUT_MS);
    if (!button) {
        std::fprintf(stderr, "e2e-ui: start button not found\n");
        return 1;
    }
    driver.click(*button);
    std::printf("e2e-ui: clicked the start button at (%d, %d)\n", button->x, button->y);
    return 0;
}
