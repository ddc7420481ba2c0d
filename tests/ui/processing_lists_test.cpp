// The operands and baseline lists share one measured size among plain names. Whatever the names
// and the text scale, every entry must sit exactly where a list measuring each name would put
// it, and a name wider than the list must still make the list scroll sideways.
#include "processing_page_access.h"

#include <QScrollBar>

namespace norvessa::processing_page_test {

namespace {

// A list like `list` (same sheet rules, same place, same entries) with Qt's own measuring.
struct Reference
{
    explicit Reference(QListWidget *list)
        : widget(list->parentWidget())
    {
        widget.setObjectName(list->objectName());
        widget.setMinimumSize(list->minimumSize());
        widget.setGeometry(list->geometry());
        for (int i = 0; i < list->count(); ++i) {
            auto *item = new QListWidgetItem(list->item(i)->text());
            item->setFlags(list->item(i)->flags());
            if (list->item(i)->data(Qt::CheckStateRole).isValid())
                item->setCheckState(list->item(i)->checkState());
            widget.addItem(item);
        }
        widget.show();
    }
    QListWidget widget;
};

void expect_laid_out_alike(QListWidget *list, const char *what)
{
    Reference reference(list);
    QCoreApplication::processEvents();
    ASSERT_EQ(reference.widget.viewport()->size(), list->viewport()->size()) << what;
    EXPECT_EQ(list->horizontalScrollBar()->maximum(),
        reference.widget.horizontalScrollBar()->maximum())
        << what;
    for (int i = 0; i < list->count(); ++i) {
        EXPECT_EQ(list->visualItemRect(list->item(i)),
            reference.widget.visualItemRect(reference.widget.item(i)))
            << what << ": " << list->item(i)->text().toStdString();
    }
}

} // namespace

TEST_F(ProcessingPage, NameListsLayOutEveryNameAsMeasuredOneByOne)
{
    start();
    Access::add_derived_rows(*w, 5);
    choose_operation(QStringLiteral("subtract"));
    const QStringList names {
        QStringLiteral("Stone1"),
        QStringLiteral("Water"),
        QStringLiteral("水試料 第二"), // another script, drawn in a fallback font
        QStringLiteral("Stone2"),
        QStringLiteral("Average (Stone1, Water, Stone2, Stone1 - Water, Stone2 - Water, Stone1 + "
                       "Water + Stone2, Stone1 - Stone2, Water - Stone2, and a few more rows)"),
        QStringLiteral("Échantillon"),
        QStringLiteral("Row 4"),
        QStringLiteral("W"),
    };
    Access::name_rows(*w, names);
    settle();
    ASSERT_EQ(w->prepared_rows_list->count(), names.size());
    ASSERT_TRUE(w->baseline_list->isVisible());
    EXPECT_GT(w->prepared_rows_list->horizontalScrollBar()->maximum(), 0)
        << "the long name scrolls sideways";

    for (const int scale : { 100, 200, 90 }) {
        Access::set_font_scale(*w, scale);
        settle();
        const std::string at = std::to_string(scale) + " %";
        expect_laid_out_alike(w->prepared_rows_list, ("operands at " + at).c_str());
        expect_laid_out_alike(w->baseline_list, ("baselines at " + at).c_str());
    }
    Access::set_font_scale(*w, 100);
}

} // namespace norvessa::processing_page_test
