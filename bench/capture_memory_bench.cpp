// capture_memory_bench: pixel memory that template capture keeps for the last
// 1.5 s at the detection capture's 100 frames per second, for the default
// detection regions of 1K and 2K and the 1K region scaled to 2K and 4K; once
// with every grab a new picture (worst case) and once for a game drawing 60
// frames per second (unchanged grabs share their pixels).
#include <cstdio>

#include <opencv2/core.hpp>

#include "capture/frame_ring.h"

namespace {

struct Region {
    const char* name;
    int width;
    int height;
};

struct Held {
    double mb;
    double span_s;
};

Held held(const Region& r, int game_fps) {
    capture::FrameRing ring;
    constexpr int GRAB_FPS = 100;
    constexpr double SECONDS = 3.0;
    cv::Mat picture(r.height, r.width, CV_8UC3, cv::Scalar(0, 0, 0));
    int last_game_frame = -1;
    for (int i = 0; i <= static_cast<int>(SECONDS * GRAB_FPS); ++i) {
        const double t = static_cast<double>(i) / GRAB_FPS;
        const int game_frame = static_cast<int>(t * game_fps);
        if (game_frame != last_game_frame) {  // the game drew a new picture
            picture = cv::Mat(r.height, r.width, CV_8UC3, cv::Scalar(game_frame % 256, 1, 2));
            last_game_frame = game_frame;
        }
        ring.on_frame(picture.clone(), t);  // each grab is a fresh buffer, as in the pipeline
    }
    const auto frames = ring.frames();
    return {static_cast<double>(ring.bytes()) / (1024.0 * 1024.0),
            frames.back().timestamp_s - frames.front().timestamp_s};
}

}  // namespace

int main() {
    const Region regions[] = {{"1K default 621x456", 621, 456},
                              {"2K default 795x619", 795, 619},
                              {"1K scaled to 2K 828x608", 828, 608},
                              {"1K scaled to 4K 1242x912", 1242, 912},
                              {"full 1920x1080", 1920, 1080}};
    std::printf("%-26s %22s %22s\n", "region", "every grab new: MB (s)", "60 fps game: MB (s)");
    for (const Region& r : regions) {
        const Held every = held(r, 100);
        const Held game = held(r, 60);
        std::printf("%-26s %15.1f (%4.2f) %15.1f (%4.2f)\n", r.name, every.mb, every.span_s,
                    game.mb, game.span_s);
    }
    std::printf("cap: %.0f MB (oldest frames go first beyond it)\n",
                static_cast<double>(capture::CAPTURE_MAX_BYTES) / (1024.0 * 1024.0));
    return 0;
}
