// Program entry: the control window, then the event loop until it closes.
#include <QApplication>

#include "app/control_root.h"
#include "app/screen_matcher_gui.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    app::ControlRoot root;
    app::ScreenMatcherGUI gui(&root);
    root.show();
    return QApplication::exec();
}
