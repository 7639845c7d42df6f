#pragma once

#include <QApplication>

namespace detection::testing {

// The test binary's QApplication, made by the gui tests' main (tests/support).
inline QApplication& qt_application() {
    return *qApp;
}

}  // namespace detection::testing
