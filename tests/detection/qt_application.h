#pragma once

#include <memory>

#include <QApplication>

namespace detection::testing {

// One QApplication for the whole test binary (offscreen platform).
inline QApplication& qt_application() {
    static int argc = 1;
    static char name[] = "detection_gui_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

}  // namespace detection::testing
