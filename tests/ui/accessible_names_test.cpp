// What a screen reader calls the parts of the window that hold no text of their own: each is
// named after the heading a sighted user reads above it, in the language in force.
#include "dialogs/overall_mean_dialog.h"

#include <QAccessible>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace norvessa;

TEST(AccessibleNames, TheOverallMeanTableIsNamedByItsHeading)
{
    OverallMeanDialog dialog(nullptr, nullptr);
    for (const QString &title :
        { QStringLiteral("Overall mean table"), QStringLiteral("全体平均の表") }) {
        dialog.set_texts(title, QStringLiteral("note"),
            { QStringLiteral("WAMACS"), QStringLiteral("a"), QStringLiteral("b"),
                QStringLiteral("c") },
            QStringLiteral("Copy"), QStringLiteral("Copied"), QStringLiteral("Close"));
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(dialog.table);
        ASSERT_TRUE(table);
        EXPECT_EQ(table->text(QAccessible::Name), title);
    }
}
