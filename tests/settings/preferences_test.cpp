#include "settings/preferences.h"

#include "settings_test_support.h"

namespace settings {
namespace {

TEST(Preferences, CaptureHotkeyOrTheDefault) {
    struct Case {
        const char* name;
        const char* content;  // nullptr: no file
        const char* hotkey;
    };
    const Case cases[] = {
        {"no file", nullptr, "f8"},
        {"named", R"({"capture_hotkey": "F9"})", "f9"},
        {"other keys only", R"({"something": 1})", "f8"},
        {"not text", R"({"capture_hotkey": 9})", "f8"},
        {"empty text", R"({"capture_hotkey": ""})", "f8"},
        {"broken file", R"({"capture_hotkey": )", "f8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        if (c.content) dir.write(PREFERENCES_FILE, c.content);
        EXPECT_EQ(capture_hotkey(dir.file(PREFERENCES_FILE)), c.hotkey);
    }
}

TEST(Preferences, ScreenCaptureTimedOnlyWhenGdiIsChosen) {
    struct Case {
        const char* name;
        const char* content;  // nullptr: no file
        ScreenCapture capture;
    };
    const Case cases[] = {
        {"no file", nullptr, ScreenCapture::Auto},
        {"gdi", R"({"screen_capture": "gdi"})", ScreenCapture::TimedGrabs},
        {"GDI in capitals", R"({"screen_capture": "GDI"})", ScreenCapture::TimedGrabs},
        {"auto", R"({"screen_capture": "auto"})", ScreenCapture::Auto},
        {"unknown value", R"({"screen_capture": "dxgi"})", ScreenCapture::Auto},
        {"not text", R"({"screen_capture": 1})", ScreenCapture::Auto},
        {"other keys only", R"({"capture_hotkey": "f9"})", ScreenCapture::Auto},
        {"broken file", R"({"screen_capture": "gdi")", ScreenCapture::Auto},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        if (c.content) dir.write(PREFERENCES_FILE, c.content);
        EXPECT_EQ(screen_capture(dir.file(PREFERENCES_FILE)), c.capture);
    }
}

}  // namespace
}  // namespace settings
