// Program entry: the control window, then the event loop until it closes.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <opencv2/core.hpp>

#include <filesystem>
#include <memory>
#include <string_view>

#include "app/control/control_window.h"
#include "app/gui_services.h"
#include "app/screen_matcher_gui.h"
#include "app/single_instance.h"
#include "common/console.h"
#include "imaging/template_paths.h"
#include "keys/key_guard.h"
#include "settings/files_folder.h"
#include "ui/display_check.h"
#include "ui/qt_translations.h"
#include "ui/theme.h"

int main(int argc, char* argv[]) {
    if (argc == 2 && std::string_view(argv[1]) == keys::KEY_GUARDIAN_FLAG) {
        return keys::run_key_guardian();
    }
    if (!ui::windows_can_open_or_say_why()) return 1;
    // Started first and ended last: whatever key the program leaves down,
    // however it ends, the guardian releases.
    std::shared_ptr<platform::GuardianChannel> key_guardian;
    try {
        key_guardian = platform::start_key_guardian({}, keys::KEY_GUARDIAN_FLAG);
    } catch (const std::exception& e) {
        common::stdout_console().print_line(std::string("按键守护进程无法启动: ") + e.what());
    }
    // The detection workers are the parallelism; OpenCV's own thread pool
    // (behind the matcher's rare Fourier-domain path) would only compete with
    // them.
    cv::setNumThreads(1);
    QApplication application(argc, argv);
    // Qt's own texts (standard buttons, file dialogs) in Chinese; without the
    // file they stay English and nothing else changes.
    ui::install_qt_translations(application);
    ui::apply_application_theme();
    // Started from a shortcut or launcher whose start folder is elsewhere: the
    // settings, templates and instance lock beside the program, when they are
    // there and the start folder has none of them.
    const QString program_folder = QCoreApplication::applicationDirPath();
    const std::filesystem::path start_folder = std::filesystem::current_path();
    if (settings::choose_files_folder(start_folder,
                                      imaging::path_from_utf8(program_folder.toStdString())) ==
            settings::FilesFolder::Program &&
        QDir::setCurrent(program_folder)) {
        common::stdout_console().print_line(
            "启动文件夹 " + imaging::utf8_text(start_folder) +
            " 中没有 last_config.json 和 model 文件夹，使用程序所在文件夹: " +
            program_folder.toStdString());
    }
    const app::FolderInstanceLock instance_lock(QDir::currentPath());
    if (instance_lock.outcome() == app::FolderInstanceLock::Outcome::HeldElsewhere) {
        const QString message = app::second_instance_message();
        common::stdout_console().print_line(message.toStdString());
        QMessageBox::warning(nullptr, QStringLiteral("程序已在运行"), message);
        return 1;
    }
    // Two instances would tap keys against the same game: a start that
    // cannot tell whether it is the second is refused, with the reason.
    if (instance_lock.outcome() == app::FolderInstanceLock::Outcome::Unavailable) {
        const QString message = app::instance_lock_unavailable_message();
        common::stdout_console().print_line(message.toStdString());
        QMessageBox::warning(nullptr, QStringLiteral("无法创建实例锁"), message);
        return 1;
    }
    app::ControlWindow root;
    app::ScreenMatcherGUI gui(&root, app::default_gui_services(key_guardian));
    root.show();
    return QApplication::exec();
}
