// The court scene: the release picture matches the template exactly although
// everything around it moves, the court pans from one 16 ms frame to the next,
// and the court alone never comes near the default threshold.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "meter_sim/court_scene.h"
#include "meter_sim/meter_picture.h"

namespace {

using meter_sim::CourtScene;
using meter_sim::MeterPhase;

double best_score(const cv::Mat& frame, const cv::Mat& templ) {
    cv::Mat result;
    cv::matchTemplate(frame, templ, result, cv::TM_SQDIFF_NORMED);
    double min_val = 0.0;
    cv::minMaxLoc(result, &min_val);
    return 1.0 - min_val;
}

TEST(CourtScene, ReleaseMatchesExactlyAndTheCourtMovesUnderIt) {
    const CourtScene scene;
    const cv::Mat templ = meter_sim::render_release_template();
    cv::Mat a, b, bare;
    scene.render(1000.0, {MeterPhase::Release, meter_sim::TARGET_FILL},
                 CourtScene::MeterLayer::Drawn, a);
    scene.render(1016.0, {MeterPhase::Release, meter_sim::TARGET_FILL},
                 CourtScene::MeterLayer::Drawn, b);
    ASSERT_EQ(a.size(), cv::Size(meter_sim::WINDOW_WIDTH_PX, meter_sim::WINDOW_HEIGHT_PX));
    EXPECT_EQ(cv::norm(a(meter_sim::TEMPLATE_RECT), templ, cv::NORM_INF), 0.0);
    EXPECT_EQ(cv::norm(b(meter_sim::TEMPLATE_RECT), templ, cv::NORM_INF), 0.0);
    EXPECT_GT(cv::norm(a, b, cv::NORM_L1), 0.0);  // panned and players moved
    scene.render(1000.0, {MeterPhase::Filling, 0.5}, CourtScene::MeterLayer::Absent, bare);
    EXPECT_LT(best_score(bare, templ), 0.75);
}

}  // namespace
