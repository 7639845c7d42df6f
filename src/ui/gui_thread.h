#pragma once

#include <functional>

namespace ui {

// Queues `work` to run on the thread of the QApplication (the GUI thread), in
// the order of posting, the next time its event loop runs. Callable from any
// thread, the GUI thread included. Returns false, dropping the work, when no
// application object exists. Callers on other threads must stop posting before
// the application object is destroyed.
bool post_to_gui_thread(std::function<void()> work);

}  // namespace ui
