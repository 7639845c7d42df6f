// Qt's own texts in Chinese: standard buttons of message boxes and the file
// dialog's labels come from qtbase_zh_CN.qm (scripts/setup installs it).
#include "ui/qt_translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <gtest/gtest.h>

#include "ui/theme.h"

namespace ui {
namespace {

// Installs the Chinese Qt translation and the application theme, then reads button texts and
// palette colours from a message box that is never shown. The box is built after both calls, so it
// starts out with the translated texts and the theme in place.
TEST(QtTranslationsTest, StandardButtonsAndThemeOfAMessageBox) {
    const QString loaded = install_qt_translations(*qApp);
    ASSERT_FALSE(loaded.isEmpty())
        << "qtbase_zh_CN.qm not found in " << qt_translation_folders().join(", ").toStdString();
    EXPECT_EQ(QFileInfo(loaded).fileName(), QStringLiteral("qtbase_zh_CN.qm"));
    apply_application_theme();

    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("测试"),
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Open);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    EXPECT_EQ(box.button(QMessageBox::Open)->text(), QStringLiteral("打开"));
    // Qt normally polishes a widget when it is first shown; this box stays hidden, so polishing is
    // forced before the palette is read.
    box.ensurePolished();
    EXPECT_EQ(box.palette().color(QPalette::Window), QColor(QString::fromLatin1(THEME_BACKGROUND)));
    QAbstractButton* ok = box.button(QMessageBox::Ok);
    ok->ensurePolished();
    EXPECT_EQ(ok->palette().color(QPalette::Button), QColor(QString::fromLatin1(THEME_BUTTON)));
    // The style sheet belongs to the shared application object and would otherwise carry over into
    // later tests.
    qApp->setStyleSheet(QString());
}

}  // namespace
}  // namespace ui
