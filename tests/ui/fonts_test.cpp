// Every text the user sees is Chinese: without a Simplified Chinese font the
// windows would show boxes or Japanese glyph forms.
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

TEST(Fonts, SimplifiedChineseFontIsInstalledAndResolves) {
    const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    EXPECT_TRUE(families.contains(QStringLiteral("Noto Sans CJK SC")))
        << families.join(", ").toStdString();

    QFont font(QStringLiteral("Noto Sans CJK SC"));
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Noto Sans CJK SC"));
}
