// e2e-ui start|close: clicks "开启识别" of the running control window, or asks
// the window to close, on the DISPLAY server. e2e-ui click X Y and
// e2e-ui drag X1 Y1 X2 Y2 act at screen points (for screenshots of dialogs).
// Exit 0 on success.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ui_driver.h"

namespace {
constexpr const char* CONTROL_WINDOW_TITLE = "CorvelNBA2KOL Ai锁扣篮条工具";
constexpr int WINDOW_TIMEOUT_MS = 30000;
}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "click") == 0) {
        e2e::UiDriver driver;
        driver.click({std::atoi(argv[2]), std::atoi(argv[3])});
        return 0;
    }
    if (argc == 6 && std::strcmp(argv[1], "drag") == 0) {
        e2e::UiDriver driver;
        driver.drag({std::atoi(argv[2]), std::atoi(argv[3])},
                    {std::atoi(argv[4]), std::atoi(argv[5])});
        return 0;
    }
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
