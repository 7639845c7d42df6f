#pragma once

// One QApplication for a whole test binary: made before the first test and
// destroyed after the last, while the test framework is still running.
#include <memory>

#include <QApplication>

#include <gtest/gtest.h>

namespace test_support {

class QtApplicationEnvironment : public ::testing::Environment {
  public:
    // gui tests already get one from their main (tests/support).
    void SetUp() override {
        if (!QCoreApplication::instance()) app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

  private:
    int argc_ = 1;
    char name_[5] = "test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

// Google Test owns registered environments.
inline ::testing::Environment* const QT_APPLICATION =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace test_support
