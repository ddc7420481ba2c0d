// The group list as a long list and at a display ratio of 200 %: box drags found by bisection
// over thousands of entries, and cards that grow with the display as the rest of the window.
#include "app/spectro_app.h"
#include "config/settings.h"
#include "input_files.h"
#include "page_views.h"
#include "widgets/group_list_model.h"
#include "widgets/group_name_order.h"
#include "widgets/group_selection_list.h"
#include "widgets/segmented_control.h"
#include "window/demo_window.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <numeric>
#include <random>

using namespace norvessa;
using norvessa::test::repeat_names;
using norvessa::test::write_scans_csv;

namespace {

// A shown window of the given size with one table of these groups, two scans each, opened.
struct Window
{
    Window(const QStringList &groups, QSize size)
    {
        std::vector<std::pair<QString, int>> spec;
        for (const QString &group : groups)
            spec.push_back({ group, 2 });
        path = write_scans_csv(dir, QStringLiteral("groups.csv"), repeat_names(spec));
        w.resize(size);
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.open_input(path);
        QCoreApplication::processEvents();
    }
    GroupSelectionList *list() const { return selection_view(w).group_selection_list; }

    QTemporaryDir dir;
    QString path;
    DemoWindow w;
};

QStringList numbered(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0'));
    return names;
}

} // namespace

// Names in name order: full case folding, the input's order among equal names, and the same
// order for a list long enough to be sorted in runs on several threads.
TEST(GroupList, NamesSortByTheirFoldedTextKeepingTheInputsOrderAmongEquals)
{
    struct Case
    {
        QStringList names;
        std::vector<std::uint32_t> order;
    };
    const Case cases[] = {
        { {}, {} },
        { { "cherry", "Straße", "apple", "STRASSE", "Banana" }, { 2, 4, 0, 1, 3 } },
        // U+1F600 (a surrogate pair) after U+FFFD, "İ" folding to "i̇" after "i", "ﬃ" to "ffi".
        { { "\U0001F600", "\uFFFD", "\u0130x", "ia", "\uFB03", "ffi", "FFJ" },
            { 4, 5, 6, 3, 2, 1, 0 } },
        { { "b", "B", "a", "A", "b" }, { 2, 3, 0, 1, 4 } },
        // Pairs read whole: Deseret "𐐀" (U+10400) folds to "𐐨" (U+10428), and both come before
        // "𝐀" (U+1D400), whose low surrogate is the same as that of "𐐀".
        { { "\U0001D400b", "\U00010400l", "\U00010428k", "\U00010400" }, { 3, 2, 1, 0 } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(name_order(c.names), c.order) << c.names.join(u',').toStdString();

    // 300,000 names of two to four letters in mixed case: many equal once folded. ASCII folds
    // to lower case, so a plain stable sort on the lower-cased names gives the expected order.
    std::mt19937 random(7);
    QStringList names;
    for (int i = 0; i < 300000; ++i) {
        QString name;
        const int letters = 2 + int(random() % 3);
        for (int l = 0; l < letters; ++l)
            name += QChar(char16_t((random() % 2 ? 'A' : 'a') + random() % 6));
        names << name;
    }
    QStringList lowered;
    for (const QString &name : names)
        lowered << name.toLower();
    std::vector<std::uint32_t> expected(size_t(names.size()));
    std::iota(expected.begin(), expected.end(), std::uint32_t(0));
    std::stable_sort(expected.begin(), expected.end(),
        [&](std::uint32_t a, std::uint32_t b) { return lowered[a] < lowered[b]; });
    EXPECT_EQ(name_order(names), expected);
}

// A box dragged anywhere over a scrolled list of thousands checks exactly the entries whose
// rectangles it touches, as measured entry by entry, in both views.
TEST(GroupList, ABoxOverAScrolledLongListChecksExactlyTheEntriesItTouches)
{
    Window o(numbered(3000), { 1300, 860 });
    GroupSelectionList *list = o.list();
    struct Case
    {
        const char *view;
        double scrolled; // fraction of the scroll range
        QPointF from, to; // fractions of the viewport
    };
    const Case cases[] = {
        { "cards", 0.5, { 0.1, 0.2 }, { 0.6, 0.7 } },
        { "cards", 1.0, { 0.9, 0.9 }, { 0.3, 0.05 } },
        { "cards", 0.25, { 0.02, 0.5 }, { 0.98, 0.52 } },
        { "list", 0.5, { 0.1, 0.2 }, { 0.6, 0.7 } },
        { "list", 0.0, { 0.45, 0.1 }, { 0.55, 0.95 } },
        { "list", 1.0, { 0.95, 0.5 }, { 0.05, 0.6 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.view) + " at " + std::to_string(c.scrolled));
        QTest::mouseClick(
            selection_view(o.w).view_control->button(QLatin1String(c.view)), Qt::LeftButton);
        QTest::mouseClick(selection_view(o.w).clear_selection_button, Qt::LeftButton);
        QScrollBar *bar = c.view == std::string("cards") ? list->verticalScrollBar()
                                                         : list->horizontalScrollBar();
        ASSERT_GT(bar->maximum(), 0) << "the list must scroll for this case";
        bar->setValue(int(bar->maximum() * c.scrolled));
        QCoreApplication::processEvents();
        const QSize view = list->viewport()->size();
        const QPoint from(int(view.width() * c.from.x()), int(view.height() * c.from.y()));
        const QPoint to(int(view.width() * c.to.x()), int(view.height() * c.to.y()));
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(list->viewport(), (from + to) / 2);
        QTest::mouseMove(list->viewport(), to);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, to);

        const QRect box = QRect(from, to).normalized();
        int expected = 0;
        for (int row = 0; row < list->count(); ++row) {
            const bool touched = list->entry_rect(row).intersects(box);
            expected += touched ? 1 : 0;
            ASSERT_EQ(list->is_checked(row), touched) << "row " << row;
        }
        EXPECT_GT(expected, 3);
        EXPECT_EQ(selection_view(o.w).group_selection_counter->text(),
            QStringLiteral("%1 of 3000 selected").arg(expected));
    }
}

// Select all, Clear and a re-sort on a long list: the counter, Continue and the names handed on
// follow the marks, which stay with their groups.
TEST(GroupList, MarksOfALongListStayWithTheirGroupsThroughSortsAndButtons)
{
    // Names in reverse order of their numbers, so that sorting by name reverses the list.
    QStringList names;
    for (int i = 1999; i >= 0; --i)
        names << QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0'));
    Window o(names, { 1300, 860 });
    GroupSelectionList *list = o.list();
    QTest::mouseClick(selection_view(o.w).select_all_button, Qt::LeftButton);
    EXPECT_EQ(selection_view(o.w).group_selection_counter->text(),
        QStringLiteral("2000 of 2000 selected"));
    EXPECT_TRUE(selection_view(o.w).generate_button->isEnabled());
    list->set_checked(0, false); // G1999
    list->set_checked(1999, false); // G0000
    QTest::mouseClick(
        selection_view(o.w).sort_control->button(QStringLiteral("name")), Qt::LeftButton);
    EXPECT_EQ(list->name(0), QStringLiteral("G0000"));
    EXPECT_FALSE(list->is_checked(0));
    EXPECT_TRUE(list->is_checked(1));
    EXPECT_FALSE(list->is_checked(1999));
    const QStringList handed = o.w.loaded_page->checked_groups();
    ASSERT_EQ(handed.size(), 1998);
    EXPECT_EQ(handed.front(), QStringLiteral("G0001"));
    EXPECT_EQ(handed.back(), QStringLiteral("G1998"));
    EXPECT_EQ(selection_view(o.w).group_selection_counter->text(),
        QStringLiteral("1998 of 2000 selected"));

    QTest::mouseClick(selection_view(o.w).clear_selection_button, Qt::LeftButton);
    EXPECT_EQ(
        selection_view(o.w).group_selection_counter->text(), QStringLiteral("0 of 2000 selected"));
    EXPECT_FALSE(selection_view(o.w).generate_button->isEnabled());
    EXPECT_TRUE(o.w.loaded_page->checked_groups().isEmpty());
    QTest::mouseClick(
        selection_view(o.w).sort_control->button(QStringLiteral("original")), Qt::LeftButton);
}

// The arrow keys walk the entries as they are laid out, by card along a row and by row down a
// column of cards, by row in the list; Space then checks the entry reached.
TEST(GroupList, ArrowKeysMoveThroughTheEntriesAsLaidOutAndSpaceChecks)
{
    Window o(numbered(40), { 1300, 860 });
    GroupSelectionList *list = o.list();
    int per_row = 1;
    while (list->entry_rect(per_row).top() == list->entry_rect(0).top())
        ++per_row;
    ASSERT_GT(per_row, 2);
    struct Step
    {
        const char *view;
        Qt::Key key;
        int expected;
    };
    const Step steps[] = {
        { "cards", Qt::Key_Right, 1 },
        { "cards", Qt::Key_Down, 1 + per_row },
        { "cards", Qt::Key_Left, per_row },
        { "cards", Qt::Key_Up, 0 },
        { "list", Qt::Key_Down, 1 },
        { "list", Qt::Key_Down, 2 },
        { "list", Qt::Key_Up, 1 },
    };
    const char *view = "";
    for (const Step &s : steps) {
        if (std::string(view) != s.view) {
            view = s.view;
            QTest::mouseClick(
                selection_view(o.w).view_control->button(QLatin1String(view)), Qt::LeftButton);
            list->setFocus();
            list->setCurrentIndex(list->entry(0));
        }
        QTest::keyClick(list, s.key);
        EXPECT_EQ(list->currentIndex().row(), s.expected) << view << " " << s.key;
    }
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(o.w.loaded_page->checked_groups(), QStringList { QStringLiteral("S0001") });
    EXPECT_EQ(
        selection_view(o.w).group_selection_counter->text(), QStringLiteral("1 of 40 selected"));
}

// A newly opened input's groups start checked where a group of the same name was checked, also
// when its groups are the same names with other repeat counts.
TEST(GroupList, ChecksCarryOverByNameToTheNextInput)
{
    Window o({ "A", "B", "C", "D" }, { 1300, 860 });
    GroupSelectionList *list = o.list();
    list->set_checked(1, true);
    list->set_checked(3, true);
    struct Step
    {
        const char *what;
        std::vector<std::pair<QString, int>> groups;
        QStringList checked;
        const char *second_entry;
    };
    const Step steps[] = {
        { "other groups, some names shared", { { "D", 2 }, { "E", 2 }, { "B", 2 }, { "F", 2 } },
            { "D", "B" }, "E\n(n=2)" },
        { "the same names, other counts", { { "D", 3 }, { "E", 1 }, { "B", 2 }, { "F", 2 } },
            { "D", "B" }, "E\n(n=1)" },
        { "no name shared", { { "G", 2 }, { "H", 2 } }, {}, "H\n(n=2)" },
    };
    int file = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        o.w.open_input(write_scans_csv(
            o.dir, QStringLiteral("next%1.csv").arg(++file), repeat_names(s.groups)));
        ASSERT_EQ(o.w.current_page(), DemoWindow::SELECT);
        EXPECT_EQ(o.w.loaded_page->checked_groups(), s.checked);
        EXPECT_EQ(list->text(1), QString::fromUtf8(s.second_entry));
        EXPECT_EQ(selection_view(o.w).group_selection_counter->text(),
            QStringLiteral("%1 of %2 selected").arg(s.checked.size()).arg(s.groups.size()));
    }
}

// Between two long lists of names the marks carry over to exactly the names that were checked,
// wherever they stand in the new list.
TEST(GroupList, ManyMarksCarryOverToExactlyTheCheckedNames)
{
    QStringList before;
    for (int i = 0; i < 300000; ++i)
        before << QStringLiteral("N%1").arg(i);
    GroupListModel model;
    model.set_groups(before, std::vector<int>(before.size(), 1));
    std::vector<int> rows;
    QSet<QString> checked;
    for (int i = 0; i < before.size(); i += 3) {
        rows.push_back(i);
        checked.insert(before[i]);
    }
    ASSERT_EQ(model.set_rows_checked(rows, true), int(rows.size()));
    // Every other old name, from the end, among as many new ones.
    QStringList after;
    for (int i = before.size() - 1; i >= 0; i -= 2)
        after << before[i] << QStringLiteral("M%1").arg(i);
    model.set_groups(after, std::vector<int>(after.size(), 1));
    QStringList expected;
    for (const QString &name : after) {
        if (checked.contains(name))
            expected << name;
    }
    ASSERT_GT(expected.size(), 10000);
    EXPECT_EQ(model.checked_count(), expected.size());
    EXPECT_EQ(model.checked_names(), expected);
}

// At a display ratio of 200 % a card is twice its size at 100 % with text twice as large: its
// frame, indicator and name stand where they stood, twice as far in, and no name that shows
// whole at 100 % is cut; list rows grow alike.
TEST(GroupList, CardsAndListRowsFollowTheDisplayRatio)
{
    const QStringList groups = { QStringLiteral("Milk 3.5 %"), QStringLiteral("Montmorillonite"),
        QStringLiteral("Tap water") };
    struct Look
    {
        QSize entry;
        QRect indicator; // within the card
        int frame_inset = -1; // first column of the card's frame on its middle row
        QStringList lines;
        QSize row; // a list row's entry
        QStringList row_lines;
    };
    auto look_at = [&](double ratio) {
        auto *app = static_cast<SpectroApp *>(qApp);
        const QFont font = QApplication::font();
        const ThemeName theme = Settings().theme();
        QFont scaled = font;
        scaled.setPointSizeF(font.pointSizeF() * ratio);
        app->set_display_ratio(ratio);
        QApplication::setFont(scaled);
        app->apply_theme(theme);
        Look look;
        {
            Window o(groups, QSize(int(1060 * ratio), int(720 * ratio)));
            GroupSelectionList *list = o.list();
            const QRect card = list->entry_rect(0);
            look.entry = card.size();
            for (int row = 0; row < list->count(); ++row)
                look.lines += list->shown_lines(row);
            const QImage image = list->viewport()->grab(card).toImage();
            const int middle = image.height() / 2;
            const QRgb outside = image.pixel(0, middle);
            for (int x = 0; x < image.width() / 4 && look.frame_inset < 0; ++x) {
                if (image.pixel(x, middle) != outside)
                    look.frame_inset = x;
            }
            // The indicator: every pixel that differs from the card's fill inside the frame and
            // left of the text.
            const QRgb fill = image.pixel(image.width() / 8, int(6 * ratio));
            const int inset = look.frame_inset + int(4 * ratio);
            int left = image.width(), right = -1, top = image.height(), bottom = -1;
            for (int y = inset; y < image.height() - inset; ++y) {
                for (int x = inset; x < image.width() / 3; ++x) {
                    if (image.pixel(x, y) == fill)
                        continue;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
            look.indicator = QRect(QPoint(left, top), QPoint(right, bottom));
            QTest::mouseClick(
                selection_view(o.w).view_control->button(QStringLiteral("list")), Qt::LeftButton);
            look.row = list->entry_size();
            EXPECT_EQ(list->entry_rect(0).height(), look.row.height());
            for (int row = 0; row < list->count(); ++row)
                look.row_lines += list->shown_lines(row);
        }
        app->set_display_ratio(1.0);
        QApplication::setFont(font);
        app->apply_theme(theme);
        return look;
    };
    const Look single = look_at(1.0);
    const Look twice = look_at(2.0);
    EXPECT_EQ(single.entry, QSize(178, 58));
    EXPECT_EQ(twice.entry, QSize(356, 116));
    ASSERT_GE(single.frame_inset, 2);
    EXPECT_NEAR(twice.frame_inset, 2 * single.frame_inset, 1);
    ASSERT_GT(single.indicator.width(), 10) << "no indicator found";
    // Its 1.5 px border rounds up at 100 %, and the style keeps a 3 px text margin of its own
    // before it at every ratio.
    EXPECT_NEAR(twice.indicator.width(), 2 * single.indicator.width(), 2);
    EXPECT_NEAR(twice.indicator.height(), 2 * single.indicator.height(), 2);
    EXPECT_NEAR(twice.indicator.left(), 2 * single.indicator.left(), 4);
    EXPECT_NEAR(twice.indicator.center().y(), 2 * single.indicator.center().y(), 2);
    EXPECT_EQ(single.lines,
        (QStringList { "Milk 3.5 %", "(n=2)", "Montmorillonite", "(n=2)", "Tap water", "(n=2)" }));
    EXPECT_EQ(twice.lines, single.lines);
    EXPECT_EQ(single.row, QSize(210, 30));
    EXPECT_EQ(twice.row, QSize(420, 60));
    EXPECT_EQ(twice.row_lines, single.row_lines);
    EXPECT_EQ(single.row_lines.value(0), QStringLiteral("Milk 3.5 %  (n=2)"));
}
