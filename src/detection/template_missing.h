#pragma once

#include <stdexcept>

namespace detection {

// No template image is loaded although a template path is set.
class TemplateMissing : public std::runtime_error {
  public:
    TemplateMissing() : std::runtime_error("模板图片未加载") {}
};

}  // namespace detection
