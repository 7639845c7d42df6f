// The program's own services as main() composes them: with "screen_capture":
// "gdi" in the preferences file of the working folder, a run's change watch
// is never opened and the grab-method line says why.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/gui_services.h"
#include "support/scratch_directory.h"

namespace app {
namespace {

class WorkingFolder {
  public:
    WorkingFolder() : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(scratch_.path());
    }
    ~WorkingFolder() { std::filesystem::current_path(previous_); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

  private:
    test_support::ScratchDirectory scratch_{"gui_services"};
    std::filesystem::path previous_;
};

TEST(GuiServices, GdiInThePreferencesMeansTimedGrabsWithTheReason) {
    const WorkingFolder folder;
    std::ofstream("meterlock_preferences.json") << R"({"screen_capture": "gdi"})";
    const GuiServices services = default_gui_services();
    const platform::ScreenChangeSupport support =
        services.open_screen_change_watch(platform::DesktopRect{0, 0, 64, 48});
    EXPECT_EQ(support.watch, nullptr);
    EXPECT_EQ(support.unavailable_reason, std::string("已在 meterlock_preferences.json 中选择 ") +
                                              platform::screen_grab_method_name());
}

}  // namespace
}  // namespace app
