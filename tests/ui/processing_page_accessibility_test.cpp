// The processing page from the keyboard, for a screen reader, in Japanese, in each theme and
// with a long list.
#include "processing_page_access.h"

using namespace norvessa;
using namespace norvessa::processing_page_test;

namespace {

// The tests' fixture, not the page class of the same name.
using processing_page_test::ProcessingPage;

// A long list shows every row as it scrolls into view, with its own colour and choice.
TEST_F(ProcessingPage, FarRowsOfALongListWorkOnceScrolledTo)
{
    start();
    // Together with the three prepared rows this makes 303 rows, far more than the list can show
    // at once.
    Access::add_derived_rows(*w, 300);
    QListWidget *list = processing_view(*w).processed_rows_list;
    list->scrollToBottom();
    settle();
    ProcessedRowWidget *last = row_widget(QStringLiteral("Row 300"));
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->isVisible());
    // The colour goes by the row's position from zero: three prepared rows come first, so Row 300
    // has position 3 + 299 = 302.
    EXPECT_EQ(dot_color(last), QString::fromLatin1(line_color(302)));
    QTest::mouseClick(last->name_label(), Qt::LeftButton);
    EXPECT_EQ(Access::chosen(*w), QSet<QString>({ "Row 300" }));
    EXPECT_EQ(processing_view(*w).processed_counter_label->text(), QStringLiteral("1 selected"));

    QTest::mouseClick(processing_view(*w).select_all_processed_button, Qt::LeftButton);
    // 300 derived and 3 prepared rows: Select all reaches rows that are out of view as well.
    EXPECT_EQ(processing_view(*w).processed_counter_label->text(), QStringLiteral("303 selected"));
    list->scrollToTop();
    settle();
    ProcessedRowWidget *first = row_widget(QStringLiteral("Stone1"));
    ASSERT_TRUE(first);
    // This row was out of view when Select all was pressed, so its checkbox must take its state
    // from the stored choice.
    EXPECT_TRUE(first->checkbox()->isChecked());
    list->scrollToItem(list->item(160));
    settle();
    ProcessedRowWidget *middle = row_widget(QStringLiteral("Row 157"));
    ASSERT_TRUE(middle);
    EXPECT_TRUE(middle->checkbox()->isChecked());
    EXPECT_TRUE(middle->rename_button());

    // A screen reader reaches a far row too.
    list->scrollToTop();
    settle();
    QAccessibleInterface *inputs_list = QAccessible::queryAccessibleInterface(list);
    // Headers count as children too, which makes accessible indexes equal to list indexes; the
    // last child is therefore the last row.
    ASSERT_EQ(inputs_list->childCount(), list->count());
    QAccessibleInterface *far = inputs_list->child(list->count() - 1);
    ASSERT_TRUE(far);
    EXPECT_EQ(far->text(QAccessible::Name), QStringLiteral("Row 300"));
    // The list stands at its top here, so name and state have to be right for a row that is far
    // out of view.
    EXPECT_TRUE(far->state().checked);
}

// A language switch relabels the fixed texts, the counter and the caption at once; the inputs
// list's headers and row names for screen readers follow at its next refill.
TEST_F(ProcessingPage, LanguageSwitchAndTheNextRefill)
{
    start();
    // An operation, an operand and a baseline are set before the switch, so that a caption is
    // already showing and has to be translated in place.
    choose_operation(QStringLiteral("subtract"));
    click_operand(QStringLiteral("Stone1"));
    choose_baseline(QStringLiteral("Water"));
    Access::set_language(*w, QStringLiteral("Japanese"));
    EXPECT_EQ(
        processing_view(*w).process_heading->text(), QStringLiteral("選択したサンプル群を処理"));
    EXPECT_EQ(processing_view(*w).create_row_button->text(), QStringLiteral("減算行を作成"));
    EXPECT_EQ(processing_view(*w).processed_counter_label->text(), QStringLiteral("0 件選択"));
    // The row names and the minus sign stay as they are; only the words around them are
    // translated.
    EXPECT_EQ(processing_view(*w).subtract_caption_label->text(),
        QStringLiteral("1 件の結果を作成します: Stone1 ") + MINUS + " Water");
    // The inputs list is rebuilt at the switch, and a refill gives the same texts.
    for (int fill = 0; fill < 2; ++fill) {
        if (fill == 1)
            Access::refill_inputs(*w);
        EXPECT_EQ(header(QStringLiteral("original"))->text(),
            QStringLiteral("▾ 元のサンプル群 · SNV 適用済み"));
        EXPECT_EQ(header(QStringLiteral("original"))->toolTip(),
            QStringLiteral("クリックするとこのセクションを展開または折りたたみます"));
        EXPECT_EQ(row_widget(QStringLiteral("Stone1"))->checkbox()->accessibleName(),
            QStringLiteral("Aquagram® 用に Stone1 を選択"));
    }
    Access::set_language(*w, QStringLiteral("English"));
    // Read straight after the switch back, with no refill in between.
    EXPECT_EQ(header(QStringLiteral("original"))->text(),
        QStringLiteral("▾ Original groups · SNV applied"));
    EXPECT_EQ(row_widget(QStringLiteral("Stone1"))->checkbox()->accessibleName(),
        QStringLiteral("Select Stone1 for the Aquagram"));
    EXPECT_EQ(
        processing_view(*w).create_row_button->text(), QStringLiteral("Create subtract row(s)"));
}

// Goes through the page's controls twice over, by key press and by accessible action, and checks
// that both reach the same state as a mouse click would. The steps build on each other: the row
// chosen by Space is still chosen when the inputs list is walked later.
TEST_F(ProcessingPage, KeyboardAndScreenReader)
{
    start();
    // Operands: Space checks the current entry; the accessible toggle checks another.
    QListWidget *operands = processing_view(*w).prepared_rows_list;
    operands->setFocus();
    // The key acts on the current entry, so the list needs both the focus and a current row before
    // Space is sent.
    operands->setCurrentRow(0);
    QTest::keyClick(operands, Qt::Key_Space);
    EXPECT_EQ(checked_operands(), QStringList({ "Stone1" }));
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(operands);
    ASSERT_TRUE(list);
    QAccessibleInterface *water = nullptr;
    for (int i = 0; i < list->childCount(); ++i) {
        if (list->child(i) && list->child(i)->text(QAccessible::Name) == u"Water")
            water = list->child(i);
    }
    ASSERT_TRUE(water);
    EXPECT_TRUE(water->state().checkable);
    EXPECT_FALSE(water->state().checked);
    // Toggles an entry that is not the current one, so the action has to work on its own entry and
    // not on the list's current row.
    water->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(checked_operands(), QStringList({ "Stone1", "Water" }));
    EXPECT_TRUE(water->state().checked);
    // Stone1 came from the keyboard and Water from the accessible action. The average needs two
    // operands, so the button shows that both count.
    EXPECT_TRUE(processing_view(*w).create_row_button->isEnabled());

    // The operation control follows a screen reader's toggle of a segment.
    QAccessibleInterface *subtract = QAccessible::queryAccessibleInterface(
        processing_view(*w).operation_control->button("subtract"));
    ASSERT_TRUE(subtract);
    subtract->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(processing_view(*w).operation_control->current(), QStringLiteral("subtract"));
    EXPECT_TRUE(processing_view(*w).baseline_controls->isVisible());
    // The segment is already the current one. A plain checkable button would switch off here and
    // leave the page with no operation.
    subtract->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(processing_view(*w).operation_control->button("subtract")->isChecked())
        << "the choice stays";
    EXPECT_FALSE(processing_view(*w).operation_control->button("average")->isChecked());
    QTest::mouseClick(processing_view(*w).operation_control->button("average"), Qt::LeftButton);
    EXPECT_EQ(processing_view(*w).operation_control->current(), QStringLiteral("average"));
    EXPECT_FALSE(processing_view(*w).operation_control->button("subtract")->isChecked());

    // The baseline list is a plain single choice.
    EXPECT_EQ(
        processing_view(*w).baseline_list->selectionMode(), QAbstractItemView::SingleSelection);
    for (int i = 0; i < processing_view(*w).baseline_list->count(); ++i) {
        // An invalid value means that the entry has no check state at all. Qt::Unchecked would be
        // a valid value and would make a view draw an empty box.
        EXPECT_FALSE(
            processing_view(*w).baseline_list->item(i)->data(Qt::CheckStateRole).isValid());
        EXPECT_FALSE(processing_view(*w).baseline_list->item(i)->flags() & Qt::ItemIsUserCheckable);
    }
    QAccessibleInterface *baselines
        = QAccessible::queryAccessibleInterface(processing_view(*w).baseline_list);
    ASSERT_TRUE(baselines && baselines->childCount() > 0);
    EXPECT_FALSE(baselines->child(0)->state().checkable);

    // Row checkboxes: Space on the focused checkbox chooses the row.
    QToolButton *stone2 = row_widget(QStringLiteral("Stone2"))->checkbox();
    stone2->setFocus();
    QTest::keyClick(stone2, Qt::Key_Space);
    EXPECT_EQ(Access::chosen(*w), QSet<QString>({ "Stone2" }));

    // The inputs list as a screen reader walks it: the header, then one checkable entry per
    // row holding its checkbox.
    QAccessibleInterface *inputs_list
        = QAccessible::queryAccessibleInterface(processing_view(*w).processed_rows_list);
    ASSERT_TRUE(inputs_list);
    EXPECT_EQ(inputs_list->role(), QAccessible::List);
    // One header and the three prepared rows.
    ASSERT_EQ(inputs_list->childCount(), 4);
    QAccessibleInterface *section = inputs_list->child(0);
    EXPECT_EQ(section->text(QAccessible::Name), QStringLiteral("▾ Original groups · SNV applied"));
    EXPECT_TRUE(section->state().expanded);
    EXPECT_EQ(section->parent(), inputs_list);
    QAccessibleInterface *entry = inputs_list->child(1);
    EXPECT_EQ(entry->role(), QAccessible::ListItem);
    EXPECT_EQ(entry->text(QAccessible::Name), QStringLiteral("Stone1"));
    EXPECT_EQ(entry->parent(), inputs_list);
    EXPECT_EQ(inputs_list->indexOfChild(entry), 1);
    EXPECT_TRUE(entry->state().checkable);
    EXPECT_FALSE(entry->state().checked);
    // The entry and the checkbox inside it stand for one choice. Toggling the entry adds Stone1 to
    // the chosen names, and toggling the checkbox further down takes it out again, which leaves
    // Stone2 alone.
    entry->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(entry->state().checked);
    EXPECT_EQ(Access::chosen(*w), QSet<QString>({ "Stone1", "Stone2" }));
    QAccessibleInterface *checkbox = entry->child(0);
    ASSERT_TRUE(checkbox);
    EXPECT_EQ(checkbox->role(), QAccessible::CheckBox);
    EXPECT_EQ(checkbox->text(QAccessible::Name), QStringLiteral("Select Stone1 for the Aquagram"));
    EXPECT_TRUE(checkbox->state().checked);
    checkbox->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(Access::chosen(*w), QSet<QString>({ "Stone2" }));

    // Pressing the header collapses the section.
    section->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(Access::collapsed(*w), QSet<QString>({ "original" }));
    // The rows leave the list when their section collapses, and only the header remains. The
    // header is asked for again from here on, because the list's entries have changed since it was
    // first fetched.
    EXPECT_EQ(inputs_list->childCount(), 1);
    EXPECT_EQ(inputs_list->child(0)->text(QAccessible::Name),
        QStringLiteral("▸ Original groups · SNV applied"));
    EXPECT_TRUE(inputs_list->child(0)->state().collapsed);
    inputs_list->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Expanding brings the three rows back beside the header.
    EXPECT_EQ(inputs_list->childCount(), 4);
}

// Switches through the themes on one window and compares the icons as drawn. Every row has to be
// checked for this, since an unchecked box carries no icon, and one derived row is needed because
// prepared rows have no rename or delete button.
TEST_F(ProcessingPage, CheckGlyphFollowsTheStoredTheme)
{
    const QString light = resource_path(QStringLiteral("icons/check_mark_light.svg"));
    const QString dark = resource_path(QStringLiteral("icons/check_mark_dark.svg"));
    ASSERT_TRUE(QFileInfo::exists(light)) << light.toStdString();
    ASSERT_TRUE(QFileInfo::exists(dark)) << dark.toStdString();
    // Two QIcon objects cannot be compared directly, so each is drawn at the size the checkbox
    // uses and the pixels are compared.
    const auto image_of = [](const QIcon &icon) { return icon.pixmap(11, 11).toImage(); };
    const auto glyph
        = [](const char *name) { return resource_path(QStringLiteral("icons/") + name); };
    // If both glyphs looked the same, the comparisons below would pass with the wrong one, so the
    // test stops here in that case.
    ASSERT_NE(image_of(QIcon(light)), image_of(QIcon(dark)));
    start();
    create_average({ "Stone1", "Water" });
    QTest::mouseClick(processing_view(*w).select_all_processed_button, Qt::LeftButton);
    struct Case
    {
        ThemeName theme;
        QString check;
        QString pencil;
        QString cross;
    };
    const QString pencil_white = glyph("edit_pencil_white.svg"),
                  cross_white = glyph("close_cross_white.svg");
    // The window starts in the light theme, so dark comes first and light last; that way the light
    // glyphs are checked after a real change too.
    for (const Case &c : { Case { ThemeName::DARK, dark, pencil_white, cross_white },
             Case { ThemeName::AQUA, dark, pencil_white, cross_white },
             Case { ThemeName::LIGHT, light, glyph("edit_pencil_black.svg"),
                 glyph("close_cross_black.svg") } }) {
        w->set_theme(c.theme); // stores the theme and rebuilds the inputs list
        settle();
        EXPECT_EQ(Access::collapsed(*w), QSet<QString>());
        // Three prepared rows and the average. A collapsed section would hide some of them from
        // row_widgets(), hence the check just before.
        ASSERT_EQ(row_widgets().size(), 4u);
        // Fetched again in each round, because set_theme rebuilds the list and with it the row
        // widgets.
        for (ProcessedRowWidget *row : row_widgets()) {
            ASSERT_TRUE(row->checkbox()->isChecked());
            EXPECT_EQ(row->checkbox()->iconSize(), QSize(11, 11));
            EXPECT_EQ(image_of(row->checkbox()->icon()), image_of(QIcon(c.check)))
                << value_text(c.theme).toStdString();
        }
        // The derived row is the last one, and the only one with the two action buttons.
        ProcessedRowWidget *derived = row_widgets().back();
        const auto glyph_image = [](const QIcon &icon) { return icon.pixmap(13, 13).toImage(); };
        EXPECT_EQ(glyph_image(derived->rename_button()->icon()), glyph_image(QIcon(c.pencil)));
        EXPECT_EQ(glyph_image(derived->delete_button()->icon()), glyph_image(QIcon(c.cross)));
    }
}

} // namespace
