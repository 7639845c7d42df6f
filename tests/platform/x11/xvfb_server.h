#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace test_support {

// Whether a server of a test's own offers the DAMAGE extension.
enum class DamageExtension { Present, Missing };

// An Xvfb of its own, on a display number the server picks itself, for tests
// that need a screen layout other than the test run's display, or a screen
// that no other test draws on. Stopped and waited for by the destructor.
class XvfbServer {
  public:
    explicit XvfbServer(const std::string& screen_geometry,  // e.g. "3840x1080x24"
                        DamageExtension damage = DamageExtension::Present);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    XvfbServer(XvfbServer&&) = delete;
    XvfbServer& operator=(XvfbServer&&) = delete;

    const std::string& display_name() const { return display_name_; }

  private:
    pid_t pid_ = -1;
    std::string display_name_;
};

// Points DISPLAY at another server while alive.
class ScopedDisplay {
  public:
    explicit ScopedDisplay(const std::string& display_name);
    ~ScopedDisplay();
    ScopedDisplay(const ScopedDisplay&) = delete;
    ScopedDisplay& operator=(const ScopedDisplay&) = delete;
    ScopedDisplay(ScopedDisplay&&) = delete;
    ScopedDisplay& operator=(ScopedDisplay&&) = delete;

  private:
    std::optional<std::string> previous_;
};

}  // namespace test_support
