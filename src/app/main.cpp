// Program entry: the control window, then the event loop until it closes.
#include <QApplication>
#include <opencv2/core.hpp>

#include "app/control/control_window.h"
#include "app/screen_matcher_gui.h"
#include "ui/qt_translations.h"
#include "ui/theme.h"

int main(int argc, char* argv[]) {
    // The detection workers are the parallelism; OpenCV's own thread pool
    // (behind the matcher's rare Fourier-domain path) would only compete with
    // them.
    cv::setNumThreads(1);
    QApplication application(argc, argv);
    // Qt's own texts (standard buttons, file dialogs) in Chinese; without the
    // file they stay English and nothing else changes.
    ui::install_qt_translations(application);
    ui::apply_application_theme();
    app::ControlWindow root;
    app::ScreenMatcherGUI gui(&root);
    root.show();
    return QApplication::exec();
}
