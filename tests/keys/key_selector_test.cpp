#include "keys/qt/key_selector.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include "keys/key_catalogue.h"
#include "keys/qt/key_press_mapping.h"

namespace keys {
namespace {

class KeySelectorTest : public ::testing::Test {
  protected:
    struct Choice {
        int calls = 0;
        QString identifier;
        QString display;
    };

    // Runs a chooser and, once its dialog is open, does `act` on it.
    static Choice run_and(const std::function<void(KeySelector&)>& act,
                          const QString& current_key = QString()) {
        Choice choice;
        KeySelector selector(nullptr, [&](const QString& id, const QString& display) {
            ++choice.calls;
            choice.identifier = id;
            choice.display = display;
        });
        selector.set_current_key(current_key);
        QTimer::singleShot(0, [&] {
            if (!selector.dialog()) {
                ADD_FAILURE() << "dialog not open";
                return;
            }
            act(selector);
            if (selector.dialog()) selector.dialog()->reject();  // never hang the test
        });
        selector.run();
        EXPECT_EQ(selector.dialog(), nullptr);
        return choice;
    }

    static void click(KeySelector& selector, const QString& tab, const QString& label) {
        QTabWidget* tabs = selector.tabs();
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) != tab) continue;
            for (auto* button : tabs->widget(i)->findChildren<QPushButton*>()) {
                if (button->text() == label) {
                    button->click();
                    return;
                }
            }
        }
        ADD_FAILURE() << "no button " << label.toStdString() << " on " << tab.toStdString();
    }
};

TEST_F(KeySelectorTest, TabsInCatalogueOrderWithEveryKeyOnce) {
    run_and([](KeySelector& selector) {
        QTabWidget* tabs = selector.tabs();
        const QStringList expected = {"小键盘数字键", "字母键", "数字键", "特殊键",
                                      "功能键",       "编辑键", "方向键", "其他键"};
        QStringList labels;
        int buttons = 0;
        for (int i = 0; i < tabs->count(); ++i) {
            labels << tabs->tabText(i);
            buttons += static_cast<int>(tabs->widget(i)->findChildren<QPushButton*>().size());
        }
        EXPECT_EQ(labels, expected);
        EXPECT_EQ(buttons, 101);
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_TRUE(selector.dialog()->isModal());
    });
}

// The keyboard's full size where the screen has room; inside a 640x480 work
// area (the dialog would be 700x500 and more) it shrinks to the work area and
// scrolls, every button still reachable by scrolling.
TEST_F(KeySelectorTest, TheDialogFitsTheWorkAreaOfItsScreen) {
    struct Case {
        const char* name;
        QRect available;
        bool scrolls;
    };
    const Case cases[] = {
        {"a 1920x1080 screen", QRect(0, 0, 1920, 1040), false},
        {"a 640x480 screen", QRect(0, 0, 640, 480), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run_and([&c](KeySelector& selector) {
            QDialog* dialog = selector.dialog();
            ASSERT_NE(selector.screen_fit(), nullptr);
            selector.screen_fit()->set_work_area([&c] { return c.available; });
            EXPECT_TRUE(c.available.contains(dialog->frameGeometry()))
                << dialog->frameGeometry().width() << "x" << dialog->frameGeometry().height();
            auto* scroll = dialog->findChild<QScrollArea*>();
            ASSERT_NE(scroll, nullptr);
            EXPECT_GE(scroll->widget()->width(), 700);
            EXPECT_GE(scroll->widget()->height(), 500);
            const bool scrolls = scroll->horizontalScrollBar()->maximum() > 0 ||
                                 scroll->verticalScrollBar()->maximum() > 0;
            EXPECT_EQ(scrolls, c.scrolls);
            // The buttons at the bottom are inside the scrolled content.
            EXPECT_TRUE(scroll->widget()->isAncestorOf(selector.press_key_button()));
        });
    }
}

TEST_F(KeySelectorTest, KeyClicksDeliverIdentifierAndLabel) {
    struct Case {
        const char* tab;
        const char* label;
        const char* identifier;
    };
    const Case cases[] = {
        {"特殊键", "句点键", "special.."},
        {"小键盘数字键", "小键盘 .", "numpad.."},
        {"小键盘数字键", "小键盘 Enter", "numpad.enter"},
        {"特殊键", "回车键", "special.enter"},
        {"字母键", "字母 w", "alpha.w"},
        {"方向键", "上箭头键", "arrow.up"},
    };
    for (const Case& c : cases) {
        const Choice choice = run_and([&](KeySelector& s) {
            click(s, QString::fromUtf8(c.tab), QString::fromUtf8(c.label));
        });
        EXPECT_EQ(choice.calls, 1) << c.label;
        EXPECT_EQ(choice.identifier, QString::fromUtf8(c.identifier));
        EXPECT_EQ(choice.display, QString::fromUtf8(c.label));
    }
}

TEST_F(KeySelectorTest, CancelAndCloseDeliverNothing) {
    const Choice cancelled = run_and([](KeySelector& s) {
        for (auto* b : s.dialog()->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("取消")) b->click();
    });
    EXPECT_EQ(cancelled.calls, 0);
    EXPECT_EQ(run_and([](KeySelector& s) { s.dialog()->close(); }).calls, 0);
}

TEST_F(KeySelectorTest, SpecialKeysFillAFourColumnGridInCodePointOrder) {
    run_and([](KeySelector& selector) {
        QWidget* page = selector.tabs()->widget(3);
        auto* grid = page->findChild<QGridLayout*>();
        ASSERT_NE(grid, nullptr);
        auto text_at = [&](int row, int column) {
            auto* item = grid->itemAtPosition(row, column);
            return item ? static_cast<QPushButton*>(item->widget())->text() : QString();
        };
        EXPECT_EQ(text_at(0, 0), QStringLiteral("单引号键"));
        EXPECT_EQ(text_at(0, 3), QStringLiteral("句点键"));
        EXPECT_EQ(text_at(2, 3), QStringLiteral("Alt键"));
        EXPECT_EQ(text_at(6, 0), QStringLiteral("Tab键"));
        EXPECT_EQ(grid->columnCount(), 4);
    });
}

TEST_F(KeySelectorTest, SecondRunShowsNothing) {
    int calls = 0;
    KeySelector selector(nullptr, [&](const QString&, const QString&) { ++calls; });
    QTimer::singleShot(0, [&] { selector.dialog()->reject(); });
    selector.run();
    bool opened_again = false;
    QTimer::singleShot(0, [&] {
        opened_again = selector.dialog() != nullptr;
        if (selector.dialog()) selector.dialog()->reject();
    });
    selector.run();
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened_again);
    EXPECT_EQ(calls, 0);
}

TEST_F(KeySelectorTest, OpensOnTheCurrentKeysTabWithThatKeyMarked) {
    struct Case {
        const char* current;
        const char* tab;
        const char* label;
    };
    const Case cases[] = {
        {"alpha.w", "字母键", "字母 w"},
        {"numpad.enter", "小键盘数字键", "小键盘 Enter"},
        {"special..", "特殊键", "句点键"},
        {"other.pause", "其他键", "Pause键"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        run_and(
            [&](KeySelector& selector) {
                QTabWidget* tabs = selector.tabs();
                EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QString::fromUtf8(c.tab));
                const auto marked =
                    selector.dialog()->findChildren<QPushButton*>(QStringLiteral("current_key"));
                ASSERT_EQ(marked.size(), 1);
                EXPECT_EQ(marked[0]->text(), QString::fromUtf8(c.label));
                EXPECT_TRUE(marked[0]->isChecked());
            },
            QString::fromUtf8(c.current));
    }
    // An identifier that the catalogue lacks: first tab, nothing marked.
    run_and(
        [](KeySelector& selector) {
            EXPECT_EQ(selector.tabs()->currentIndex(), 0);
            EXPECT_TRUE(selector.dialog()
                            ->findChildren<QPushButton*>(QStringLiteral("current_key"))
                            .isEmpty());
        },
        QStringLiteral("alpha.nothing"));
}

// "按下要使用的键": the next key pressed is the choice, mapped through the
// catalogue; a key the catalogue lacks keeps waiting, Escape stops waiting.
TEST_F(KeySelectorTest, PressingAKeyPicksItThroughTheCatalogue) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* identifier;
        const char* display;
    };
    const Case cases[] = {
        {Qt::Key_W, Qt::NoModifier, "alpha.w", "字母 w"},
        {Qt::Key_7, Qt::KeypadModifier, "numpad.7", "小键盘 7"},
        {Qt::Key_Home, Qt::KeypadModifier, "numpad.7", "小键盘 7"},  // NumLock off
        {Qt::Key_Enter, Qt::KeypadModifier, "numpad.enter", "小键盘 Enter"},
        {Qt::Key_Return, Qt::NoModifier, "special.enter", "回车键"},
        {Qt::Key_Exclam, Qt::ShiftModifier, "number.1", "主键盘 1"},
        {Qt::Key_Shift, Qt::ShiftModifier, "special.shift", "Shift键"},
        {Qt::Key_F12, Qt::NoModifier, "function.f12", "F12键"},
        {Qt::Key_PageDown, Qt::NoModifier, "edit.page down", "Page Down键"},
        {Qt::Key_Left, Qt::NoModifier, "arrow.left", "左箭头键"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        const Choice choice = run_and([&](KeySelector& s) {
            s.press_key_button()->click();
            ASSERT_TRUE(s.capturing_key());
            QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
            QApplication::sendEvent(s.press_key_button(), &press);
        });
        EXPECT_EQ(choice.calls, 1);
        EXPECT_EQ(choice.identifier, QString::fromUtf8(c.identifier));
        EXPECT_EQ(choice.display, QString::fromUtf8(c.display));
    }

    const Choice waited = run_and([](KeySelector& s) {
        s.press_key_button()->click();
        QKeyEvent media(QEvent::KeyPress, Qt::Key_VolumeUp, Qt::NoModifier);
        QApplication::sendEvent(s.press_key_button(), &media);
        EXPECT_TRUE(s.capturing_key());
        EXPECT_TRUE(s.header()->text().startsWith(QStringLiteral("此键不在按键列表中")));
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(s.press_key_button(), &escape);
        EXPECT_FALSE(s.capturing_key());
        EXPECT_NE(s.dialog(), nullptr);  // Escape ends the waiting, not the dialog
        // Without waiting, a key press picks nothing.
        QKeyEvent w(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier);
        QApplication::sendEvent(s.press_key_button(), &w);
    });
    EXPECT_EQ(waited.calls, 0);
}

TEST(KeyPressMappingTest, EveryMappedKeyIsInTheCatalogue) {
    for (int key = 0; key <= 0x01ffffff; key = key < 0x7f ? key + 1 : key + 0x00010000) {
        for (const auto modifiers :
             {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::KeypadModifier)}) {
            const auto identifier = catalogue_key_for(key, modifiers);
            if (!identifier) continue;
            const auto parts = split_key_identifier(*identifier);
            ASSERT_TRUE(parts.has_value()) << *identifier;
            EXPECT_NE(find_catalogue_key(parts->area, parts->key), nullptr) << *identifier;
        }
    }
    for (int key = Qt::Key_Escape; key <= Qt::Key_ScrollLock + 0x20; ++key) {
        const auto identifier = catalogue_key_for(key, Qt::NoModifier);
        if (!identifier) continue;
        const auto parts = split_key_identifier(*identifier);
        ASSERT_TRUE(parts.has_value()) << *identifier;
        EXPECT_NE(find_catalogue_key(parts->area, parts->key), nullptr) << *identifier;
    }
}

}  // namespace
}  // namespace keys
