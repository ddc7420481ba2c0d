/*
 * Drives a live chart widget with synthesised wheel, mouse and leave events and checks the zoom,
 * pan, hover, cursor and tooltip that result. Events are sent synchronously, so a test can read
 * the chart's state on the next line, while repaints are queued and need the event loop to run
 * first. Expected positions come from the chart's own geometry functions applied to its current
 * view state, so they must be worked out after the zoom or pan they depend on. The drawing itself
 * is checked by comparing a grab of the widget with a reference picture from the painter, and by
 * recording which regions get repainted.
 */
#include "chart/aquagram_chart.h"

#include "model/wamacs.h"
#include "qt_printers.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>

using namespace norvessa;

namespace {

// Three lines over the twelve coordinates; line 1 is the only one above 0.5 at coordinate 0.
DemoAnalysis three_lines()
{
    DemoAnalysis analysis;
    analysis.source_name = QStringLiteral("chart.csv");
    analysis.data.resize(3, 12);
    // Over all three rows the values run from 0.1 here to 0.9 in row 1, and those two set the
    // value range the chart scales to. Changing either extreme moves every plotted point and
    // breaks the pixel positions worked out in the tests.
    analysis.data.row(0) << 0.1, 0.2, 0.3, 0.4, 0.5, 0.4, 0.3, 0.2, 0.1, 0.2, 0.3, 0.2;
    analysis.data.row(1) << 0.9, 0.8, 0.7, 0.6, 0.7, 0.8, 0.9, 0.8, 0.7, 0.6, 0.7, 0.8;
    analysis.data.row(2) << 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5;
    analysis.coordinates_nm.resize(12);
    for (int i = 0; i < 12; ++i)
        analysis.coordinates_nm[i] = CLASSIC_12[static_cast<size_t>(i)].target_nm;
    analysis.group_names
        = { QStringLiteral("Stone1"), QStringLiteral("Stone2"), QStringLiteral("Stone3") };
    analysis.group_repeat_counts = { 3, 3, 1 };
    return analysis;
}

// GoogleTest builds a new fixture for each test, so zoom, pan, hover and hidden lines never carry
// over from one test to the next.
class AquagramChart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        chart = std::make_unique<DemoAquagramChart>(three_lines(), QColor("#FFFFFF"), 100);
        chart->resize(560, 460);
        chart->show();
        // Paint events reach only an exposed window, so the repaint tests depend on this wait. A
        // fatal failure in SetUp also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(chart.get()));
    }

    // Screen point of a line at a coordinate, from the same geometry the chart paints with.
    QPointF point_of(int line, int coordinate) const
    {
        // The state is read at the time of the call, so a point obtained before a zoom, pan or
        // resize is out of date afterwards.
        const ChartViewState &state = chart->view_state();
        const ChartGeometry g
            = chart_geometry(QRectF(chart->rect()), state.font_scale, state.zoom, state.pan_offset);
        // The range is taken from all rows, hidden ones included, so hiding a line does not shift
        // the points of the others and a hidden line still has a position to hover at.
        return chart_value_point(
            g, chart_value_range(chart->analysis().data), chart->analysis().data, line, coordinate);
    }

    // Sends one wheel event at the centre of the 560 × 460 chart and returns whether the chart
    // consumed it. The angle delta and the pixel delta are separate so that a test can leave
    // either one at zero.
    bool wheel(QPoint angle, QPoint pixel = {})
    {
        const QPointF at(280, 230);
        QWheelEvent event(at, chart->mapToGlobal(at), pixel, angle, Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        // Qt events start out accepted. Clearing the flag means a true result can only come from a
        // handler that accepted the event.
        event.setAccepted(false);
        QApplication::sendEvent(chart.get(), &event);
        return event.isAccepted();
    }

    // Qt separates the button that caused an event from the set of buttons held during it. A move
    // is caused by no button, so a drag and a hover differ only in the held set, and a release no
    // longer lists its own button as held.
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, chart->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(chart.get(), &event);
    }
    void press(QPointF at) { mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
    void drag_to(QPointF at) { mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    void hover_at(QPointF at) { mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
    void release(QPointF at) { mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, {}); }

    // Zooms through the public methods instead of the wheel. A step is 0.1, so ten steps in from
    // 1.0 give 2.0; steps past a bound have no effect.
    void steps(int count, bool in)
    {
        for (int k = 0; k < count; ++k)
            in ? chart->zoom_in() : chart->zoom_out();
    }

    std::unique_ptr<DemoAquagramChart> chart;
};

// Pixels of `shown` whose colour is far off the painter's own picture of the chart's state.
// The widget draws its lines with its own rasteriser, whose edges differ from Qt's by a few
// levels and, in the odd pixel in the inner corner of a sharp turn, by up to half the colour.
int pixels_off_the_painter(const DemoAquagramChart &chart, const QImage &shown)
{
    // The reference starts fully transparent and is drawn with the chart's own data, view state,
    // font and background, so what is left to differ is how the widget rendered them.
    QImage reference(chart.size(), QImage::Format_ARGB32);
    reference.fill(Qt::transparent);
    QPainter painter(&reference);
    paint_aquagram(painter, QRectF(chart.rect()), chart.analysis(), chart.view_state(),
        chart.font(), chart.background_color());
    painter.end();
    const QImage image = shown.convertToFormat(QImage::Format_ARGB32);
    // Images of different size cannot be compared pixel by pixel, so the whole area is reported as
    // off, 257600 pixels at 560 × 460, which fails any small tolerance. A grab taken at a device
    // pixel ratio other than 1 ends up here.
    if (image.size() != reference.size())
        return reference.width() * reference.height();
    int off = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb a = image.pixel(x, y);
            const QRgb b = reference.pixel(x, y);
            // The largest of the three channel differences decides, so a strong change in one
            // colour is not averaged away by the other two. Alpha is not compared.
            const int difference = std::max({ std::abs(qRed(a) - qRed(b)),
                std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
            // The comparison adds 1 or 0: a difference of 100 is still tolerated, 101 counts.
            off += difference > 100;
        }
    }
    return off;
}

// Regions the chart repaints while `action` runs and its events are processed.
class PaintRecorder : public QObject
{
public:
    explicit PaintRecorder(QWidget *widget)
        : widget_(widget)
    {
        // The filter sees the widget's events before the widget does. Qt drops it when the
        // recorder is destroyed, so the recorder may go out of scope before the chart.
        widget->installEventFilter(this);
    }
    QRegion during(const std::function<void()> &action)
    {
        // Repaints still pending from earlier steps are flushed before the region is cleared,
        // otherwise they would be credited to the action.
        QCoreApplication::processEvents();
        painted_ = {};
        action();
        // A repaint requested by the action is only queued, so its paint event arrives during this
        // call.
        QCoreApplication::processEvents();
        return painted_;
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // Regions are added up because one action may lead to more than one paint event.
        if (object == widget_ && event->type() == QEvent::Paint)
            painted_ += static_cast<QPaintEvent *>(event)->region();
        // Returning true would swallow the event, and the widget would never paint while it is
        // being recorded.
        return false;
    }

private:
    QWidget *widget_;
    QRegion painted_;
};

} // namespace

TEST_F(AquagramChart, StartsWithTheDescribedState)
{
    EXPECT_EQ(chart->minimumSize(), QSize(560, 460));
    // Without tracking, Qt delivers moves only while a button is held, and hovering would not
    // work.
    EXPECT_TRUE(chart->hasMouseTracking());
    EXPECT_EQ(chart->toolTip(),
        QStringLiteral("Use the mouse wheel to zoom. Drag to pan when zoomed in."));
    EXPECT_DOUBLE_EQ(chart->zoom(), 1.0);
    EXPECT_EQ(chart->pan_offset(), QPointF(0, 0));
    EXPECT_FALSE(chart->hover());
    EXPECT_EQ(chart->cursor().shape(), Qt::ArrowCursor);
    for (int line = 0; line < 3; ++line)
        EXPECT_TRUE(chart->is_line_visible(line));
    EXPECT_EQ(chart->background_color(), QColor("#ffffff"));
}

TEST_F(AquagramChart, FontScaleOutsideTheRangeBecomesHundred)
{
    DemoAquagramChart scaled(three_lines(), Qt::white, 80);
    EXPECT_EQ(scaled.font_scale(), 100);
    scaled.set_font_scale(200);
    EXPECT_EQ(scaled.font_scale(), 200);
    scaled.set_font_scale(250);
    // A value outside the range falls back to 100. It is neither clamped to 200 nor ignored in
    // favour of the previous 200.
    EXPECT_EQ(scaled.font_scale(), 100);
    scaled.set_font_scale(90);
    EXPECT_EQ(scaled.font_scale(), 90);
}

TEST_F(AquagramChart, WheelStepsZoomBetweenTheBounds)
{
    QSignalSpy spy(chart.get(), &DemoAquagramChart::zoom_changed);
    for (int k = 0; k < 10; ++k)
        EXPECT_TRUE(wheel({ 0, 120 }));
    EXPECT_DOUBLE_EQ(chart->zoom(), 2.0);
    // One signal per step, each carrying the new zoom.
    EXPECT_EQ(spy.count(), 10);
    EXPECT_DOUBLE_EQ(spy.last().at(0).toDouble(), 2.0);

    // Any size of delta is one step; a pixel delta counts when there is no angle delta.
    EXPECT_TRUE(wheel({ 0, 960 }));
    EXPECT_TRUE(wheel({ 0, 0 }, { 0, 3 }));
    // The large delta and the pixel delta each added a single step: 2.0 + 2 × 0.1.
    EXPECT_NEAR(chart->zoom(), 2.2, 1e-9);
    steps(8, true);
    EXPECT_DOUBLE_EQ(chart->zoom(), 3.0);
    const qsizetype signals_at_bound = spy.count();
    // At the bound the event is still consumed, although neither the zoom changes nor a signal is
    // sent.
    EXPECT_TRUE(wheel({ 0, 120 }));
    chart->zoom_in();
    EXPECT_DOUBLE_EQ(chart->zoom(), 3.0);
    EXPECT_EQ(spy.count(), signals_at_bound) << "no signal at the upper bound";

    // From 3.0 down to 0.5 is exactly 25 steps, so the next one is the first to meet the lower
    // bound.
    steps(25, false);
    EXPECT_NEAR(chart->zoom(), 0.5, 1e-9);
    const qsizetype signals_at_lower = spy.count();
    EXPECT_TRUE(wheel({ 0, -120 }));
    EXPECT_NEAR(chart->zoom(), 0.5, 1e-9);
    EXPECT_EQ(spy.count(), signals_at_lower) << "no signal at the lower bound";
}

TEST_F(AquagramChart, FiveStepsOutShowFiftyPercentAndASixthChangesNothing)
{
    QSignalSpy spy(chart.get(), &DemoAquagramChart::zoom_changed);
    steps(5, false);
    EXPECT_EQ(qRound(chart->zoom() * 100), 50);
    steps(1, false);
    // The sixth step must not signal. If repeated steps left the zoom a rounding error above 0.5,
    // that step would still change it and the count would be 6.
    EXPECT_EQ(spy.count(), 5);
}

TEST_F(AquagramChart, HorizontalWheelIsConsumedButChangesNothing)
{
    QSignalSpy spy(chart.get(), &DemoAquagramChart::zoom_changed);
    // The vertical part is zero in both events. Consuming them keeps Qt from passing them on to a
    // parent widget.
    EXPECT_TRUE(wheel({ 120, 0 }));
    EXPECT_TRUE(wheel({ 0, 0 }, { 15, 0 }));
    EXPECT_DOUBLE_EQ(chart->zoom(), 1.0);
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(AquagramChart, DragPansWithinBoundsAndZoomingBackRecentres)
{
    steps(10, true); // zoom 2.0
    EXPECT_EQ(chart->cursor().shape(), Qt::OpenHandCursor);

    press({ 280, 230 });
    EXPECT_TRUE(chart->is_dragging());
    EXPECT_EQ(chart->cursor().shape(), Qt::ClosedHandCursor);
    // The grab is taken on press and has to be given back on release; one left behind would keep
    // drawing mouse input to the chart.
    EXPECT_EQ(QWidget::mouseGrabber(), chart.get());
    drag_to({ 380, 200 });
    // The offset is the pointer's distance from the press point: 380 − 280 = 100 and 200 − 230 =
    // −30.
    EXPECT_EQ(chart->pan_offset(), QPointF(100, -30));
    EXPECT_FALSE(chart->hover()) << "no hover during a drag";

    // Pan limit at 560 × 460, zoom 2: (120.24, 170.24) (see the geometry tests).
    drag_to({ 900, -400 });
    // The raw distance is now (620, −630), so both axes are held at the limit, each keeping its
    // sign.
    EXPECT_NEAR(chart->pan_offset().x(), 120.24, 1e-9);
    EXPECT_NEAR(chart->pan_offset().y(), -170.24, 1e-9);
    release({ 900, -400 });
    EXPECT_FALSE(chart->is_dragging());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(chart->cursor().shape(), Qt::OpenHandCursor);

    // Falling but still above 1.0 keeps the offset, even beyond the new bound.
    steps(5, false);
    EXPECT_NEAR(chart->pan_offset().x(), 120.24, 1e-9);
    steps(5, false);
    // Ten steps back must land at 1.0 or below. A rounding error that left the zoom slightly above
    // 1.0 would keep the old offset and the open hand cursor.
    EXPECT_LE(chart->zoom(), 1.0);
    EXPECT_EQ(chart->pan_offset(), QPointF(0, 0));
    EXPECT_EQ(chart->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(AquagramChart, WheelingBackToHundredPercentEndsADrag)
{
    steps(3, true);
    press({ 280, 230 });
    drag_to({ 300, 240 });
    ASSERT_TRUE(chart->is_dragging());
    // Three steps take the zoom from 1.3 back to 1.0 while the left button is still down.
    for (int k = 0; k < 3; ++k)
        wheel({ 0, -120 });
    EXPECT_FALSE(chart->is_dragging());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(chart->cursor().shape(), Qt::ArrowCursor);
    // The button is still held here, so this move would pan if the drag had merely been paused.
    drag_to({ 380, 300 });
    EXPECT_EQ(chart->pan_offset(), QPointF(0, 0));
    release({ 380, 300 });
}

TEST_F(AquagramChart, DragAtHundredPercentDoesNotPan)
{
    press({ 280, 230 });
    EXPECT_FALSE(chart->is_dragging());
    drag_to({ 400, 300 });
    release({ 400, 300 });
    EXPECT_EQ(chart->pan_offset(), QPointF(0, 0));
    EXPECT_EQ(chart->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(AquagramChart, RightButtonDragDoesNotPan)
{
    // At zoom 1.5 a left drag would pan, so the button is the only reason nothing moves.
    steps(5, true);
    mouse(QEvent::MouseButtonPress, { 280, 230 }, Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseMove, { 330, 260 }, Qt::NoButton, Qt::RightButton);
    EXPECT_FALSE(chart->is_dragging());
    EXPECT_EQ(chart->pan_offset(), QPointF(0, 0));
}

TEST_F(AquagramChart, HoverFollowsThePointerAndClearsOnLeave)
{
    hover_at(point_of(1, 0));
    ASSERT_TRUE(chart->hover());
    EXPECT_EQ(*chart->hover(), (ChartHover { 1, 0 }));

    hover_at({ 280, 230 }); // the centre: 22 % of 144 from the nearest line
    EXPECT_FALSE(chart->hover());

    hover_at(point_of(2, 6));
    EXPECT_EQ(chart->hover(), (ChartHover { 2, 6 }));
    // The pointer position is unchanged; the leave event alone has to clear the hover.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(chart.get(), &leave);
    EXPECT_FALSE(chart->hover());
}

// The hover distance is 9 px, inclusive. Straight out from line 1's point on the top axis (the
// outermost), both of its segments are nearest at that point, so the distance is the offset.
TEST_F(AquagramChart, HoverReachesNinePixelsInclusive)
{
    const QPointF top = point_of(1, 0);
    const struct
    {
        double out;
        bool hovered;
    } cases[] = { { 0.0, true }, { 8.5, true }, { 9.0, true }, { 9.01, false }, { 12.0, false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.out);
        // Screen y grows downwards, so subtracting moves away from the centre: from y = 94.64, an
        // offset of 9 gives 85.64.
        hover_at(top - QPointF(0, c.out));
        if (c.hovered)
            EXPECT_EQ(chart->hover(), (ChartHover { 1, 0 }));
        else
            EXPECT_FALSE(chart->hover());
    }
}

TEST_F(AquagramChart, HiddenLinesAreNeverHovered)
{
    hover_at(point_of(1, 0));
    ASSERT_EQ(chart->hover(), (ChartHover { 1, 0 }));
    chart->set_line_visible(1, false);
    EXPECT_FALSE(chart->hover()) << "hiding the hovered line removes its card";
    hover_at(point_of(1, 0));
    EXPECT_FALSE(chart->hover());
    // A second coordinate shows that the whole line is out of reach, not just the point hovered
    // before.
    hover_at(point_of(1, 6));
    EXPECT_FALSE(chart->hover());

    chart->set_line_visible(7, false); // not a line: ignored
    chart->set_line_visible(-1, false);
    chart->set_line_visible(1, true);
    hover_at(point_of(1, 6));
    EXPECT_EQ(chart->hover(), (ChartHover { 1, 6 }));
}

TEST_F(AquagramChart, HoverUsesThePannedAndZoomedGeometry)
{
    steps(10, true);
    press({ 280, 230 });
    drag_to({ 330, 250 });
    release({ 330, 250 });
    // An offset of (50, 20) is inside the pan limit at zoom 2, so nothing was clamped and the
    // hover below is tested against a view that is both zoomed and shifted.
    ASSERT_EQ(chart->pan_offset(), QPointF(50, 20));
    hover_at(point_of(0, 3));
    EXPECT_EQ(chart->hover(), (ChartHover { 0, 3 }));
}

TEST_F(AquagramChart, WindowTextLookupReachesTheTooltip)
{
    // The lookup receives a key and the English text, and returns that text for keys it does not
    // translate. Setting it updates the tooltip at once.
    chart->set_text_lookup([](const char *key, const QString &english) {
        return QString::fromLatin1(key) == QLatin1String("chart_tooltip")
            ? QStringLiteral("tooltip in another language")
            : english;
    });
    EXPECT_EQ(chart->toolTip(), QStringLiteral("tooltip in another language"));
    // An empty function removes the lookup and brings the English text back.
    chart->set_text_lookup({});
    EXPECT_EQ(chart->toolTip(),
        QStringLiteral("Use the mouse wheel to zoom. Drag to pan when zoomed in."));
}

TEST_F(AquagramChart, GrabShowsTheHoverCardNearThePoint)
{
    // Line 1 at coordinate 0 is the top of the chart (value 0.9 = hi → 94 % of 144 above the
    // centre, y = 94.64); the card sits above it and is pushed down to the top edge + 4.
    hover_at(point_of(1, 0));
    const QImage image = chart->grab().toImage();
    const QPointF anchor = point_of(1, 0);
    ASSERT_NEAR(anchor.y(), 230 - 0.94 * 144, 1e-9);
    // top = max(94.64 − 46 − 12, 4) = 36.64; a pixel inside the card to the right of the point.
    const QColor inside = image.pixelColor(QPoint(int(anchor.x()) + 15, 40));
    // The background is white, 255 in each channel, so low red and green values mean the dark card
    // was drawn over it.
    EXPECT_LT(inside.red(), 80);
    EXPECT_LT(inside.green(), 80);
}

TEST_F(AquagramChart, ShowsThePaintersPictureAfterEveryChange)
{
    // Each step changes something the kept picture depends on; a stale picture would differ
    // along every line and label it moved.
    const std::pair<const char *, std::function<void()>> steps_in_order[] = {
        { "at creation", [] {} },
        { "zoomed in", [this] { steps(3, true); } },
        { "panned",
            [this] {
                press({ 280, 230 });
                drag_to({ 240, 200 });
                release({ 240, 200 });
            } },
        { "line hidden", [this] { chart->set_line_visible(1, false); } },
        { "larger text", [this] { chart->set_font_scale(150); } },
        { "resized", [this] { chart->resize(700, 520); } },
        { "line shown again", [this] { chart->set_line_visible(1, true); } },
        { "font changed",
            [this] {
                QFont f = chart->font();
                f.setPointSizeF(f.pointSizeF() + 3);
                chart->setFont(f);
            } },
        { "zoomed back out", [this] { steps(5, false); } },
    };
    // The steps build on each other and their order matters: panning needs the zoom from the step
    // before it, and the final five steps out go from 1.3 to 0.8, which also drops the pan.
    for (const auto &[name, action] : steps_in_order) {
        action();
        // Lets queued resize and repaint work finish, so the grab shows the settled chart.
        QCoreApplication::processEvents();
        // Up to three pixels may be off, which leaves room for the rare corner pixels where the
        // two rasterisers disagree.
        EXPECT_LE(pixels_off_the_painter(*chart, chart->grab().toImage()), 3) << name;
    }
}

TEST_F(AquagramChart, HoverRepaintsOnlyTheOldAndNewCards)
{
    // Works out where the card for a given hover would lie, using a copy of the view state so the
    // chart itself is not touched. The result is rounded outwards to whole pixels.
    const auto card_of = [this](ChartHover hover) {
        ChartViewState state = chart->view_state();
        state.hover = hover;
        const QRectF rect(chart->rect());
        return chart_hover_card_area(rect, chart->analysis(),
            chart_layout(rect, chart->analysis(), state), state, chart->font(), chart.get())
            .toAlignedRect();
    };
    // The part of the widget a repaint covered, as a share of the whole.
    const auto share = [this](const QRegion &region) {
        // The rectangles of a QRegion do not overlap, so adding up their areas counts no pixel
        // twice.
        qint64 area = 0;
        for (const QRect &r : region)
            area += qint64(r.width()) * r.height();
        return double(area) / (chart->width() * chart->height());
    };
    const QRect first_card = card_of({ 0, 4 });
    const QRect second_card = card_of({ 1, 8 });
    // The cards have to be apart, otherwise repainting one would also touch the other and the
    // checks on the second move would prove little.
    ASSERT_FALSE(first_card.intersects(second_card));

    PaintRecorder recorder(chart.get());
    const QRegion first = recorder.during([this] { hover_at(point_of(0, 4)); });
    ASSERT_EQ(chart->hover(), (ChartHover { 0, 4 }));
    EXPECT_TRUE(first.contains(first_card));
    // A tenth of the chart is 25760 pixels at 560 × 460; a full repaint would give a share of 1.
    EXPECT_LT(share(first), 0.1);

    // Moving on repaints where the old card was, to take it away, and where the new one goes.
    const QRegion second = recorder.during([this] { hover_at(point_of(1, 8)); });
    ASSERT_EQ(chart->hover(), (ChartHover { 1, 8 }));
    EXPECT_TRUE(second.contains(first_card));
    EXPECT_TRUE(second.contains(second_card));
    // Two cards are involved in this move, hence twice the allowance of a single one.
    EXPECT_LT(share(second), 0.2);

    const QRegion left = recorder.during([this] {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(chart.get(), &leave);
    });
    EXPECT_FALSE(chart->hover());
    EXPECT_TRUE(left.contains(second_card));
    EXPECT_LT(share(left), 0.1);
    // With the hover gone, the reference has no card, so remains of either card on the widget
    // would show up as differing pixels.
    EXPECT_LE(pixels_off_the_painter(*chart, chart->grab().toImage()), 3);
}
