// For every NAME.frame.png with a NAME.template.png beside it in the given
// folder, prints "NAME ours_x ours_y ours_score ref_x ref_y ref_score", where ref
// is cv::matchTemplate + cv::minMaxLoc at full resolution.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "detection/frame/template_matcher.h"
#include "imaging/image_loader.h"

namespace {

constexpr std::string_view FRAME_SUFFIX = ".frame.png";
constexpr std::string_view TEMPLATE_SUFFIX = ".template.png";

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string file = entry.path().filename().string();
        // The strict size comparison skips a file called just ".frame.png", which would leave an
        // empty name.
        if (file.size() > FRAME_SUFFIX.size() && file.ends_with(FRAME_SUFFIX)) {
            names.push_back(file.substr(0, file.size() - FRAME_SUFFIX.size()));
        }
    }
    // If the folder cannot be opened, the iterator starts at its end and the loop above runs zero
    // times, so the error has to be told apart here from an empty folder.
    if (ec) {
        std::fprintf(stderr, "cannot read %s: %s\n", dir.string().c_str(), ec.message().c_str());
        return 1;
    }
    // Directory iteration has no defined order; sorting makes the output of two runs comparable
    // line by line.
    std::sort(names.begin(), names.end());
    int failures = 0;
    for (const std::string& name : names) {
        const auto frame = imaging::cv2_imread(dir / (name + std::string(FRAME_SUFFIX)));
        const auto templ = imaging::cv2_imread(dir / (name + std::string(TEMPLATE_SUFFIX)));
        // A frame without its template ends up here too: it counts as a failure and the remaining
        // pairs still run.
        if (!frame || !templ) {
            std::fprintf(stderr, "%s: frame or template does not load\n", name.c_str());
            ++failures;
            continue;
        }
        // An OpenCV exception from either matcher costs only this pair. The result line is printed
        // last, so a pair that throws leaves nothing on stdout.
        try {
            const detection::MatchOutcome ours =
                detection::pyramid_template_matching(*frame, *templ);
            cv::Mat result;
            // With TM_SQDIFF_NORMED a perfect match is 0, so the best place is the minimum. The
            // printed score is turned round: a minimum of 0.02 becomes 0.98.
            cv::matchTemplate(*frame, *templ, result, cv::TM_SQDIFF_NORMED);
            double ref_min = 0.0;
            cv::Point ref_loc;
            cv::minMaxLoc(result, &ref_min, nullptr, &ref_loc, nullptr);
            std::printf("%s %d %d %.9f %d %d %.9f\n", name.c_str(), ours.location.x,
                        ours.location.y, ours.score, ref_loc.x, ref_loc.y, 1.0 - ref_min);
        } catch (const cv::Exception& e) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
