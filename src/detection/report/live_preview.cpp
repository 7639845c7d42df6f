/*
 * Follows the preview setting once per result: while it is on, the window is opened at first need
 * and its pictures are paced; once it is off, the window is destroyed. Both methods consult
 * window_created_, so nothing is destroyed unless this object opened a window.
 */
#include "detection/report/live_preview.h"

namespace detection {

void LivePreview::update(EngineContext& engine, const std::function<cv::Size()>& window_size,
                         const cv::Mat& image, double now_s) {
    DetectionView& view = engine.services.view;
    if (!engine.services.state.settings()->show_preview) {
        if (window_created_) {
            view.destroy_window(PREVIEW_WINDOW_NAME);
            window_created_ = false;
        }
        return;
    }
    if (!window_created_) {
        // Asked before opening, so a throw here leaves no window behind.
        const cv::Size size = window_size();
        view.open_window(PREVIEW_WINDOW_NAME);
        view.set_topmost(PREVIEW_WINDOW_NAME);
        view.resize_window(PREVIEW_WINDOW_NAME, size.width, size.height);
        // Set last: if a step above throws, the next update tries the opening again.
        window_created_ = true;
    }
    if (now_s - last_display_time_s_ >= DISPLAY_INTERVAL_S) {
        if (!image.empty()) view.show_image(PREVIEW_WINDOW_NAME, image);
        // An empty image also uses up the interval, so the next picture waits for a full one.
        last_display_time_s_ = now_s;
    }
}

void LivePreview::close(EngineContext& engine) {
    if (window_created_) engine.services.view.destroy_all_windows();
    window_created_ = false;
}

}  // namespace detection
