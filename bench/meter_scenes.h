#pragma once

// Synthetic inputs for the matcher benchmark: a dark game screen with panels,
// text and a horizontal release meter, and smoothed noise.

#include <cstdint>
#include <string>

#include <opencv2/core.hpp>

namespace bench {

enum class Scene {
    MeterPresent,  // the meter at its release moment: the template is in the frame
    MeterAbsent,   // the same screen with the meter at another moment
    Noise,         // smoothed noise, template cut from an unrelated noise field
};

std::string scene_name(Scene scene);

struct SceneImages {
    cv::Mat frame;
    cv::Mat templ;
    cv::Point planted;  // where the template's picture was drawn, (-1, -1) for noise
};

SceneImages make_scene(Scene scene, cv::Size frame_size, cv::Size templ_size, std::uint64_t seed);

}  // namespace bench
