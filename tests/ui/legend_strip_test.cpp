// The legend strip on its own: the look of shown and hidden entries by pixel, names too long
// for an entry, the pointer, the keyboard and a screen reader.
#include "widgets/legend_strip.h"

#include "app/spectro_app.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace norvessa;

namespace {

const QString LONG_NAME = QStringLiteral(
    "Average (Granite 1, Granite 2, Granite 3, Quartz 1, Quartz 2, Quartz 3, Basalt 1, Basalt 2)");

struct Fixture
{
    Fixture()
    {
        strip = std::make_unique<LegendStrip>();
        QFont font = QApplication::font();
        font.setPixelSize(12); // the window sheet's size at 100 %
        strip->setFont(font);
        strip->set_hints(QStringLiteral("Hide it"), QStringLiteral("Show it"));
        // The last field is the formula. Where it is empty, as for Basalt, the tool tip has no
        // line for it.
        strip->set_entries({ { QStringLiteral("Basalt"), QColor("#0070c0"), true, {} },
            { QStringLiteral("Granite"), QColor("#b06f00"), false, {} },
            { LONG_NAME, QColor("#b4236b"), true, QStringLiteral("Average (Granite, Quartz)") },
            { QStringLiteral("Quartz"), QColor("#16824f"), true, {} } });
        // Sized after the font and the entries are set, since the height is worked out from them.
        strip->resize(700, strip->heightForWidth(700));
        strip->show();
        // EXPECT, because an ASSERT returns from its function and so does not compile in a
        // constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(strip.get()));
    }
    // Looks the child up anew on each call, so after set_entries it gives the new entry's
    // interface and not an old one.
    QAccessibleInterface *entry(int line) const
    {
        return QAccessible::queryAccessibleInterface(strip.get())->child(line);
    }
    std::unique_ptr<LegendStrip> strip;
};

// Pixels along the straight middle of an entry's top edge: the border's, or the white between
// the dashes of a hidden line's border.
std::vector<QRgb> top_edge(const QImage &image, const QRect &entry)
{
    std::vector<QRgb> pixels;
    // Leaves out 8 px at both ends: an entry 100 px wide gives 84 pixels, one of 16 px or less
    // gives none.
    for (int x = entry.left() + 8; x <= entry.right() - 8; ++x)
        pixels.push_back(image.pixel(x, entry.top()));
    return pixels;
}

// The shown entry's fill, #f3f5f8, has a grey of 244, so an edge without a border fails. An empty
// edge would pass.
bool solid(const std::vector<QRgb> &edge)
{
    return std::all_of(edge.begin(), edge.end(), [](QRgb p) { return qGray(p) < 235; });
}

// Of 84 pixels at least 42 must be white and 21 drawn. Greys from 245 to 250 count as neither, and
// a solid edge fails for want of white.
bool dashed(const std::vector<QRgb> &edge)
{
    const auto white = std::count_if(edge.begin(), edge.end(), [](QRgb p) { return qGray(p) > 250; });
    const auto drawn = std::count_if(edge.begin(), edge.end(), [](QRgb p) { return qGray(p) < 245; });
    return white >= edge.size() / 2 && drawn >= edge.size() / 4;
}

} // namespace

TEST(LegendStrip, HiddenLinesHaveADashedWhiteEntryAndShownOnesASolidGreyOne)
{
    Fixture f;
    QImage image(f.strip->size(), QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it is filled before the strip is drawn into it.
    image.fill(Qt::white);
    f.strip->render(&image);
    for (int line = 0; line < f.strip->count(); ++line) {
        const QRect r = f.strip->entry_rect(line);
        const std::vector<QRgb> edge = top_edge(image, r);
        // Four pixels in is past the 1 px border but still within the padding, so no letter of a
        // shown entry's text colours the sample.
        const QColor inside = image.pixelColor(r.left() + 4, r.center().y());
        if (f.strip->is_shown(line)) {
            EXPECT_TRUE(solid(edge)) << "line " << line;
            EXPECT_EQ(inside, QColor("#f3f5f8")) << "line " << line;
        } else {
            EXPECT_TRUE(dashed(edge)) << "line " << line;
            EXPECT_EQ(inside, QColor("#ffffff")) << "line " << line;
        }
    }
    // Toggled, the two looks change places.
    f.strip->toggle(0);
    f.strip->toggle(1);
    image.fill(Qt::white);
    f.strip->render(&image);
    EXPECT_TRUE(dashed(top_edge(image, f.strip->entry_rect(0))));
    EXPECT_TRUE(solid(top_edge(image, f.strip->entry_rect(1))));
}

TEST(LegendStrip, LongNamesEndWithAnEllipsisAndTheToolTipGivesTheWholeNameAndFormula)
{
    Fixture f;
    struct Case
    {
        int line;
        QString text;
        QString tip;
    };
    const QString elided = f.strip->entry_text(2);
    const std::vector<Case> cases = {
        { 0, QStringLiteral("● Basalt"), QStringLiteral("Hide it") },
        { 1, QStringLiteral("○ Granite"), QStringLiteral("Show it") },
        { 2, elided, LONG_NAME + QStringLiteral("\nAverage (Granite, Quartz)\nHide it") },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(f.strip->entry_text(c.line), c.text) << c.line;
        EXPECT_EQ(f.strip->tool_tip(c.line), c.tip) << c.line;
        // A screen reader's description must be the same text as the tool tip, hint included.
        EXPECT_EQ(f.entry(c.line)->text(QAccessible::Description), c.tip) << c.line;
    }
    EXPECT_TRUE(elided.startsWith(QStringLiteral("● Average (Granite 1")));
    EXPECT_TRUE(elided.endsWith(QStringLiteral("…")));
    // The strip is 700 px wide here, so a long name is held to less than half of it even with room
    // to spare.
    EXPECT_LT(f.strip->entry_rect(2).width(), 350);
    // A narrow strip shortens the name to its width, and the entry stays inside it.
    f.strip->resize(200, f.strip->heightForWidth(200));
    EXPECT_LE(f.strip->entry_rect(2).right(), 200);
    EXPECT_TRUE(f.strip->entry_text(2).endsWith(QStringLiteral("…")));
    // The pointer's tool tip is the entry's.
    QHelpEvent help(QEvent::ToolTip, f.strip->entry_rect(2).center(),
        f.strip->mapToGlobal(f.strip->entry_rect(2).center()));
    // sendEvent delivers at once and leaves ownership here, so the event can live on the stack and
    // be asked for its result on the next line.
    QApplication::sendEvent(f.strip.get(), &help);
    EXPECT_TRUE(help.isAccepted());
}

TEST(LegendStrip, ClicksToggleTheEntryUnderThePointerOnly)
{
    Fixture f;
    QSignalSpy toggled(f.strip.get(), &LegendStrip::line_toggled);
    for (int line = 0; line < f.strip->count(); ++line) {
        const bool before = f.strip->is_shown(line);
        QTest::mouseClick(f.strip.get(), Qt::LeftButton, {}, f.strip->entry_rect(line).center());
        EXPECT_EQ(f.strip->is_shown(line), !before) << line;
        // Exactly one signal per click. ASSERT, because last() below needs a list that is not
        // empty.
        ASSERT_EQ(toggled.size(), line + 1);
        EXPECT_EQ(toggled.last(), QVariantList({ line, !before }));
    }
    // Between two entries, and a press on one released on another, toggle nothing.
    const QRect first = f.strip->entry_rect(0);
    // right() is the entry's last own pixel and the gap is 6 px, so 3 px further lies in the
    // middle of it.
    QTest::mouseClick(f.strip.get(), Qt::LeftButton, {}, QPoint(first.right() + 3, first.center().y()));
    QTest::mousePress(f.strip.get(), Qt::LeftButton, {}, first.center());
    QTest::mouseRelease(f.strip.get(), Qt::LeftButton, {}, f.strip->entry_rect(1).center());
    // Still the four signals of the loop, so neither of the two gestures above sent one.
    EXPECT_EQ(toggled.size(), f.strip->count());
}

TEST(LegendStrip, TabWalksTheEntriesAndSpaceOrEnterToggleTheFocusedOne)
{
    Fixture f;
    QSignalSpy toggled(f.strip.get(), &LegendStrip::line_toggled);
    // Only an active window can hold the keyboard focus, and the window system may grant it late,
    // hence the wait below.
    f.strip->activateWindow();
    // The reason matters: focus gained by Tab shows the focus ring, while the click at the end of
    // this test takes it away.
    f.strip->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.strip->hasFocus(); }));
    EXPECT_EQ(f.strip->current(), 0);
    EXPECT_TRUE(f.strip->focus_shown());
    EXPECT_TRUE(f.entry(0)->state().focused);
    QTest::keyClick(f.strip.get(), Qt::Key_Space);
    EXPECT_EQ(toggled.last(), QVariantList({ 0, false }));
    // Tab moves to the next entry inside the strip and does not leave it.
    QTest::keyClick(f.strip.get(), Qt::Key_Tab);
    EXPECT_EQ(f.strip->current(), 1);
    QTest::keyClick(f.strip.get(), Qt::Key_Return);
    EXPECT_EQ(toggled.last(), QVariantList({ 1, true }));
    // Right moves on as Tab does, here from 1 to 2. Key_Enter is the keypad's key, apart from
    // Key_Return.
    QTest::keyClick(f.strip.get(), Qt::Key_Right);
    QTest::keyClick(f.strip.get(), Qt::Key_Enter);
    EXPECT_EQ(toggled.last(), QVariantList({ 2, false }));
    QTest::keyClick(f.strip.get(), Qt::Key_Backtab);
    EXPECT_EQ(f.strip->current(), 1);
    EXPECT_FALSE(f.entry(0)->state().focused);
    EXPECT_TRUE(f.entry(1)->state().focused);
    // One each for Space, Return and Enter. Moving between entries sends no signal.
    EXPECT_EQ(toggled.size(), 3);
    // A click moves the current entry too, without the keyboard's focus ring.
    QTest::mouseClick(f.strip.get(), Qt::LeftButton, {}, f.strip->entry_rect(3).center());
    EXPECT_EQ(f.strip->current(), 3);
    EXPECT_FALSE(f.strip->focus_shown());
}

TEST(LegendStrip, ScreenReadersMeetEachEntryAsACheckableButton)
{
    Fixture f;
    QAccessibleInterface *strip = QAccessible::queryAccessibleInterface(f.strip.get());
    ASSERT_EQ(strip->childCount(), 4);
    for (int line = 0; line < 4; ++line) {
        QAccessibleInterface *entry = f.entry(line);
        EXPECT_EQ(entry->role(), QAccessible::Button);
        EXPECT_EQ(entry->text(QAccessible::Name),
            QStringLiteral("Show or hide Aquagram line: ") + f.strip->entries()[size_t(line)].name);
        EXPECT_TRUE(entry->state().checkable);
        // The state's fields are one-bit integers, so the cast gives both sides the same type.
        EXPECT_EQ(bool(entry->state().checked), f.strip->is_shown(line));
        EXPECT_FALSE(entry->state().invisible);
        EXPECT_EQ(strip->indexOfChild(entry), line);
        EXPECT_EQ(entry->parent(), strip);
        const QRect r = f.strip->entry_rect(line);
        // entry_rect is in the strip's coordinates, accessibility works in the screen's: the
        // corner is mapped and the size kept.
        EXPECT_EQ(entry->rect(), QRect(f.strip->mapToGlobal(r.topLeft()), r.size()));
        // Compares pointers, so the strip must hand out one and the same interface for an entry,
        // whether asked by index or by position.
        EXPECT_EQ(strip->childAt(entry->rect().center().x(), entry->rect().center().y()), entry);
    }
    // Toggle does what a click does.
    QSignalSpy toggled(f.strip.get(), &LegendStrip::line_toggled);
    QAccessibleActionInterface *action = f.entry(3)->actionInterface();
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    action->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(toggled.last(), QVariantList({ 3, false }));
    EXPECT_FALSE(f.entry(3)->state().checked);
    EXPECT_EQ(f.strip->entry_text(3), QStringLiteral("○ Quartz"));

    // New entries: the old children stand for nothing and the new ones are read afresh.
    QAccessibleInterface *old = f.entry(0);
    f.strip->set_entries({ { QStringLiteral("Opal"), QColor("#0070c0"), true, {} } });
    EXPECT_FALSE(old->isValid());
    EXPECT_EQ(strip->childCount(), 1);
    EXPECT_EQ(f.entry(0)->text(QAccessible::Name), QStringLiteral("Show or hide Aquagram line: Opal"));
}

// At a display ratio of 2 the text is twice as large (the sheet's 24 px) and so is everything
// around it: the margins, an entry's padding (a hidden one's eye and its gap too), its height and
// border, and the space between entries. At 1: margins 2 and 10, padding 2 × (10 + 1), the eye 12
// and its gap 4, rows max(25, text) + 2 × (4 + 1), 6 px between entries.
TEST(LegendStrip, ItsSpacingFollowsTheDisplayRatio)
{
    struct Chrome
    {
        int left, top, gap, shown_padding, hidden_padding, row_height, border;
    };
    const auto chrome_at = [](double ratio) {
        // The cast is unchecked: the test program has to run with a SpectroApp as its application
        // object.
        static_cast<SpectroApp *>(qApp)->set_display_ratio(ratio);
        LegendStrip strip;
        QFont font = QApplication::font();
        font.setPixelSize(int(12 * ratio));
        strip.setFont(font);
        strip.set_entries({ { QStringLiteral("Basalt"), QColor("#0070c0"), true, {} },
            { QStringLiteral("Granite"), QColor("#b06f00"), false, {} } });
        // The width grows with the ratio as well, so both entries stay side by side and the gap
        // between them can be measured.
        strip.resize(int(700 * ratio), strip.heightForWidth(int(700 * ratio)));
        const LegendLayout layout = strip.current_layout();
        const QFontMetrics metrics(font);
        // What an entry's width holds besides its text: both sides' padding and border and, when
        // hidden, the eye with its gap.
        const auto padding = [&](size_t i) {
            return layout.rects[i].width() - metrics.size(0, layout.texts[i]).width();
        };
        QImage image(strip.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        strip.render(&image);
        const QRect first = layout.rects[0];
        // Counts dark pixels downwards from the top edge until the light fill. Entry 0 is shown,
        // so no gap between dashes can end the count early.
        int border = 0;
        while (qGray(image.pixel(first.center().x(), first.top() + border)) < 235)
            ++border;
        // The application is shared by all tests, so the ratio goes back to 1 before the lambda
        // returns.
        static_cast<SpectroApp *>(qApp)->set_display_ratio(1.0);
        // right() is the last pixel inside, hence the extra 1: an entry ending at 99 and the next
        // starting at 106 are 6 px apart.
        return Chrome { first.left(), first.top(), layout.rects[1].left() - first.right() - 1,
            padding(0), padding(1), layout.row_height, border };
    };
    const Chrome one = chrome_at(1.0);
    const Chrome two = chrome_at(2.0);
    const struct
    {
        const char *what;
        int at_one, at_two;
        int expected_at_one;
    } cases[] = {
        { "left margin", one.left, two.left, 2 },
        { "top margin", one.top, two.top, 10 },
        { "space between entries", one.gap, two.gap, 6 },
        { "shown entry's padding", one.shown_padding, two.shown_padding, 22 },
        { "hidden entry's padding", one.hidden_padding, two.hidden_padding, 38 },
        { "row height", one.row_height, two.row_height, 35 },
        { "border", one.border, two.border, 1 },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.at_one, c.expected_at_one) << c.what;
        // Must double exactly, without a rounding error: a hidden entry's 22 + 12 + 4 = 38 becomes
        // 76, a row's 35 becomes 70.
        EXPECT_EQ(c.at_two, 2 * c.at_one) << c.what;
    }
}
