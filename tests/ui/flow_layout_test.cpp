// The wrapping row used for the pages' button rows, headings and segmented choices.
#include "widgets/flow_layout.h"

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

using namespace norvessa;

namespace {

// A plain widget of a fixed size, so that no style changes what the layout is given.
QWidget *fixed_item(QWidget *parent, int width, int height)
{
    auto *widget = new QWidget(parent);
    widget->setFixedSize(width, height);
    return widget;
}

} // namespace

// A row that fits reads like a QHBoxLayout with a stretch: the items after the stretch sit at
// the right edge, and all items share the row. Too narrow, the items after the stretch wrap to a
// left-aligned second row, a group stays together, and the height asked for grows to match.
TEST(FlowLayout, StretchRightAlignsWhenItFitsAndWrapsLeftAlignedWhenNot)
{
    QWidget host;
    auto *row = new FlowLayout(&host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    QWidget *first = fixed_item(&host, 100, 30);
    QWidget *second = fixed_item(&host, 80, 40);
    QWidget *third = fixed_item(&host, 60, 30);
    QWidget *fourth = fixed_item(&host, 60, 30);
    row->addWidget(first);
    row->addWidget(second);
    row->add_stretch();
    row->add_group({ third, fourth }, 4);

    struct Case
    {
        int width;
        int height;
        QPoint third_at;
    };
    // One row needs 100 + 10 + 80 + 10 + 124 = 324 pixels; at 250 the group wraps. The 30-pixel
    // items sit centred on the 40-pixel row.
    const Case cases[] = {
        { 500, 40, QPoint(500 - 124, 5) },
        { 324, 40, QPoint(200, 5) },
        { 250, 40 + 10 + 30, QPoint(0, 50) },
    };
    for (const Case &c : cases) {
        host.resize(c.width, row->heightForWidth(c.width));
        row->setGeometry(QRect(0, 0, c.width, row->heightForWidth(c.width)));
        EXPECT_EQ(row->heightForWidth(c.width), c.height) << c.width;
        EXPECT_EQ(third->pos(), c.third_at) << c.width;
        EXPECT_EQ(fourth->x(), third->x() + 64) << "a group stays together at " << c.width;
        EXPECT_EQ(first->pos(), QPoint(0, 5)) << "centred on the taller neighbour at " << c.width;
    }
    // The stretch takes no room of its own in the one-row width asked for.
    EXPECT_EQ(row->sizeHint(), QSize(324, 40));
}

// A group wider than the whole row cannot stay together: its members wrap, each at its own
// width, rather than share a width that cuts their texts (large text on a narrow page).
TEST(FlowLayout, AGroupWiderThanTheRowWrapsItsMembersWhole)
{
    QWidget host;
    auto *row = new FlowLayout(&host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    QWidget *back = fixed_item(&host, 120, 40);
    auto *wide = new QWidget(&host); // a button whose text asks for 380 px and may not shrink
    wide->setMinimumSize(380, 40);
    wide->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    row->add_group({ back, wide }, 12);
    // Together 120 + 12 + 380 = 512 px; in 466 the wide one goes below, whole.
    const int width = 466;
    const int height = row->heightForWidth(width);
    EXPECT_EQ(height, 40 + 12 + 40);
    host.resize(width, height);
    row->setGeometry(QRect(0, 0, width, height));
    EXPECT_EQ(back->geometry(), QRect(0, 0, 120, 40));
    EXPECT_EQ(wide->geometry(), QRect(0, 52, 380, 40));
    EXPECT_EQ(row->minimumSize().width(), 380);
}

// A word-wrapping item narrower than it asks to be takes the height its text needs there.
TEST(FlowLayout, WrappingItemTakesItsHeightForTheWidthItGets)
{
    QWidget host;
    auto *row = new FlowLayout(&host);
    row->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(QStringLiteral("several words that cannot all fit on one short line"));
    label->setWordWrap(true);
    row->addWidget(label);
    const int one_line = label->heightForWidth(label->sizeHint().width());
    const int narrow = label->sizeHint().width() / 3;
    EXPECT_GT(row->heightForWidth(narrow), one_line);
    EXPECT_EQ(row->heightForWidth(narrow), label->heightForWidth(narrow));
}
