// Program entry. For now it opens the bare control window; the full window follows.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("meterlock"));
    window.resize(480, 640);
    window.show();
    return QApplication::exec();
}
