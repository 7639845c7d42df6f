#pragma once

namespace ui {

// Whether the program's windows can be opened: a desktop is there, or Qt runs
// on a windowless platform (QT_QPA_PLATFORM offscreen or minimal). Without
// one, Qt's own answer is an English abort; this says it in one Chinese line
// on the console instead, and the caller ends. Call before QApplication.
bool windows_can_open_or_say_why();

}  // namespace ui
