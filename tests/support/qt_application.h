#pragma once

#include <QApplication>

namespace test_support {

// The test binary's QApplication, made by the gui tests' main (tests/support).
inline QApplication& qt_application() {
    return *qApp;
}

}  // namespace test_support
