#pragma once

#include <stdexcept>

namespace platform {

// Every facility reports a failure of the operating system or display server
// (no display, an unknown key name, a rectangle outside the screen, a grab that
// another client holds) by throwing this. Its what() is a short English text
// meant for a console line.
class PlatformError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace platform
