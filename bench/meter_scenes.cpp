/*
 * Draws repeatable test pictures for a template matcher, each a frame with a template and the
 * place where it belongs. For the meter scenes a screen is painted from the seed, the meter is
 * drawn over it, grain is added, and the template is cut from that picture; the frame is then
 * painted afresh from the same seed with its own grain. The noise scene cuts its template from a
 * second, unrelated field instead. No state is kept between calls, so the seed and the sizes
 * decide the whole result.
 */
#include "meter_scenes.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

namespace bench {
namespace {

constexpr double NOISE_BLUR_SIGMA_PX = 2.0;
constexpr int SCREEN_GRAIN = 4;  // amplitude of the per-pixel grain over the screen
// The template is cut at this fill, and the frame with the meter present uses it as well.
// EARLY_FILL serves the frame that must not match.
constexpr double RELEASE_FILL = 0.82;
constexpr double EARLY_FILL = 0.47;

// The upper bound of the fill is exclusive, so values run from 0 to 255. The empty kernel size
// lets OpenCV derive the kernel from sigma; the blur joins single-pixel noise into soft patches.
cv::Mat smoothed_noise(cv::Size size, std::uint64_t seed) {
    cv::Mat m(size, CV_8UC3);
    cv::RNG rng(seed);
    rng.fill(m, cv::RNG::UNIFORM, 0, 256);
    cv::GaussianBlur(m, m, cv::Size(0, 0), NOISE_BLUR_SIGMA_PX);
    return m;
}

// The meter widget filling `widget`: a dark framed panel, a bar filled with a
// green-yellow-red gradient up to `fill`, a white cursor at the fill edge and
// tick marks.
void draw_meter(cv::Mat& screen, cv::Rect widget, double fill) {
    // A view, not a copy: drawing in widget coordinates lands in the screen. The widget must lie
    // wholly inside the screen, or taking the view throws.
    cv::Mat w = screen(widget);
    w.setTo(cv::Scalar(38, 30, 28));
    cv::rectangle(w, cv::Rect(0, 0, widget.width, widget.height), cv::Scalar(90, 140, 160), 1);
    // The lower limits keep a margin and a bar on very small widgets. A 160x40 widget gets a
    // margin of 8 and a bar 144 wide and 13 high, starting at y 13.
    const int margin_x = std::max(2, widget.width / 20);
    const int bar_h = std::max(3, widget.height / 3);
    const cv::Rect bar(margin_x, (widget.height - bar_h) / 2, widget.width - 2 * margin_x, bar_h);
    cv::rectangle(w, bar, cv::Scalar(60, 55, 50), cv::FILLED);
    const int filled = static_cast<int>(bar.width * fill);
    for (int x = 0; x < filled; ++x) {
        // The colour depends on the place along the whole bar, not along the filled part, so a
        // column looks the same at every fill that reaches it. In BGR, t = 0 is green, t = 0.5 has
        // green and red both at 255, and beyond that green fades.
        const double t = static_cast<double>(x) / bar.width;
        const cv::Scalar colour(30, 255 * std::min(1.0, 2.0 * (1.0 - t)),
                                255 * std::min(1.0, 2.0 * t));
        w(cv::Rect(bar.x + x, bar.y, 1, bar.height)).setTo(colour);
    }
    for (int i = 1; i < 4; ++i) {
        // Multiplying before dividing keeps the quarters exact to the pixel: a bar 144 wide has
        // ticks at 36, 72 and 108 from its left end.
        const int x = bar.x + bar.width * i / 4;
        cv::line(w, {x, bar.y + bar.height},
                 {x, std::min(widget.height - 2, bar.y + bar.height + 2)},
                 cv::Scalar(200, 200, 200), 1);
    }
    // A full bar would put the cursor one column past its end, so it is held on the last one.
    const int cursor_x = bar.x + std::min(filled, bar.width - 1);
    cv::line(w, {cursor_x, 1}, {cursor_x, widget.height - 2}, cv::Scalar(255, 255, 255),
             std::max(1, widget.width / 60));
}

// Gradient sky, court-like floor, translucent HUD panels with text, round icons.
cv::Mat draw_screen(cv::Size size, std::uint64_t seed) {
    // Every shape takes its numbers from this one generator, so adding, removing or reordering a
    // draw changes all the shapes after it.
    cv::RNG rng(seed);
    cv::Mat screen(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y) {
        const double t = static_cast<double>(y) / size.height;
        screen.row(y).setTo(t < 0.55 ? cv::Scalar(70 + 60 * t, 45 + 30 * t, 30)
                                     : cv::Scalar(60, 110 + 40 * t, 170 + 50 * t));
    }
    for (int i = 0; i < 6; ++i) {
        const cv::Point c(rng.uniform(0, size.width), rng.uniform(size.height / 2, size.height));
        cv::ellipse(screen, c, cv::Size(rng.uniform(40, 160), rng.uniform(10, 40)), 0, 0, 360,
                    cv::Scalar(235, 235, 235), 2);
    }
    for (int i = 0; i < 8; ++i) {
        const cv::Rect panel(rng.uniform(0, size.width - 60), rng.uniform(0, size.height - 30),
                             rng.uniform(60, 220), rng.uniform(24, 70));
        // A panel can start 60 px from the right edge and be up to 219 px wide. It is cut to the
        // screen first because a view beyond the picture throws.
        const cv::Rect clipped = panel & cv::Rect(cv::Point(0, 0), size);
        cv::Mat roi = screen(clipped);
        // Size and type stay the same, so the result is written into the view's own pixels and
        // thus into the screen. 40 % of the old picture shows through.
        roi = roi * 0.4 + cv::Scalar(20, 20, 25);
        cv::putText(screen, "PTS " + std::to_string(rng.uniform(0, 120)),
                    clipped.tl() + cv::Point(6, std::min(clipped.height - 4, 20)),
                    cv::FONT_HERSHEY_SIMPLEX, 0.5, cv::Scalar(255, 255, 255), 1, cv::LINE_AA);
    }
    for (int i = 0; i < 5; ++i) {
        cv::circle(screen, {rng.uniform(0, size.width), rng.uniform(0, size.height)},
                   rng.uniform(6, 24),
                   cv::Scalar(rng.uniform(0, 256), rng.uniform(0, 256), rng.uniform(0, 256)),
                   cv::FILLED, cv::LINE_AA);
    }
    return screen;
}

// Adds 0 to 3 levels to each channel, as the upper bound is exclusive; sums above 255 saturate.
void add_grain(cv::Mat& image, std::uint64_t seed) {
    cv::Mat grain(image.size(), CV_8UC3);
    cv::RNG(seed).fill(grain, cv::RNG::UNIFORM, 0, SCREEN_GRAIN);
    image += grain;
}

}  // namespace

std::string scene_name(Scene scene) {
    switch (scene) {
        case Scene::MeterPresent:
            return "meter-present";
        case Scene::MeterAbsent:
            return "meter-absent";
        case Scene::Noise:
            return "noise";
    }
    return "?";
}

// The template must fit the frame. For the meter scenes its height must also leave room below the
// top third: with a frame 456 high and a template 40 high, the meter's top lies between 152 and
// 416.
SceneImages make_scene(Scene scene, cv::Size frame_size, cv::Size templ_size, std::uint64_t seed) {
    if (scene == Scene::Noise) {
        const cv::Mat other = smoothed_noise(frame_size, seed + 1);
        return {smoothed_noise(frame_size, seed),
                other(cv::Rect({0, 0}, templ_size)).clone(),
                {-1, -1}};
    }
    cv::RNG rng(seed);
    const cv::Point at(
        rng.uniform(0, frame_size.width - templ_size.width + 1),
        rng.uniform(frame_size.height / 3, frame_size.height - templ_size.height + 1));
    const cv::Rect widget(at, templ_size);

    cv::Mat release = draw_screen(frame_size, seed);
    draw_meter(release, widget, RELEASE_FILL);
    add_grain(release, seed + 2);
    // Cloned after the grain was added, so the template carries the release picture's grain and
    // owns its pixels once that picture is gone.
    cv::Mat templ = release(widget).clone();

    if (scene == Scene::MeterPresent) {
        // The frame is a later grab of the same moment: same picture, new grain.
        cv::Mat frame = draw_screen(frame_size, seed);
        draw_meter(frame, widget, RELEASE_FILL);
        // Another grain seed than the release picture's keeps the match from being exact: a
        // channel differs by at most 3 levels.
        add_grain(frame, seed + 3);
        return {frame, templ, at};
    }
    // The meter stands at the same place with a shorter fill, so frame, border and ticks still
    // agree with the template and only the bar's end and the cursor tell them apart.
    cv::Mat frame = draw_screen(frame_size, seed);
    draw_meter(frame, widget, EARLY_FILL);
    add_grain(frame, seed + 3);
    return {frame, templ, at};
}

}  // namespace bench
