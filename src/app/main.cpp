// Program entry: the control window, then the event loop until it closes.
#include <QApplication>
#include <opencv2/core.hpp>

#include "app/control_root.h"
#include "app/screen_matcher_gui.h"

int main(int argc, char* argv[]) {
    // The detection workers are the parallelism; OpenCV's own thread pool
    // (behind the matcher's rare Fourier-domain path) would only compete with
    // them.
    cv::setNumThreads(1);
    QApplication application(argc, argv);
    app::ControlRoot root;
    app::ScreenMatcherGUI gui(&root);
    root.show();
    return QApplication::exec();
}
