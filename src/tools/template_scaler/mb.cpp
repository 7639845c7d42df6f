// Entry of the template scaler utility. For now it opens the bare utility window.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("模板缩放工具"));
    window.resize(800, 600);
    window.show();
    return QApplication::exec();
}
