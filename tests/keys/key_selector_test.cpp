#include "keys/key_selector.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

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
    static Choice run_and(const std::function<void(KeySelector&)>& act) {
        Choice choice;
        KeySelector selector(nullptr, [&](const QString& id, const QString& display) {
            ++choice.calls;
            choice.identifier = id;
            choice.display = display;
        });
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
        EXPECT_EQ(selector.dialog()->minimumSize(), QSize(700, 500));
        EXPECT_TRUE(selector.dialog()->isModal());
    });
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

}  // namespace
}  // namespace keys
