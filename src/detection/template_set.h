#pragma once

#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace detection {

// One template of a resolution's set with the name the player gave it
// ("扣篮", "罚球", ...). The image is shared and never changed once published.
struct NamedTemplate {
    std::string name;
    std::shared_ptr<const cv::Mat> image;
};

// Every template a run decides each frame against, in the player's order: the
// first is the one `template_path` names, the others are the further templates
// of the same resolution. Never empty when published.
using TemplateSet = std::vector<NamedTemplate>;

}  // namespace detection
