// The charts, the overall-mean table and the spectra dialog at large text and at a display
// ratio of 2, in both languages: no two texts of a chart overlap, none is cut at its edge, the
// table's headers show whole, and the dialog's parts keep apart. With NORVESSA_SCREENSHOT_DIR set,
// the pictures are written there to be looked at.
#include "app/spectro_app.h"
#include "config/settings.h"
#include "dialogs/overall_mean_dialog.h"
#include "dialogs/spectra_dialog.h"
#include "chart/aquagram_chart.h"
#include "chart/spectra_chart.h"
#include "widgets/legend_strip.h"
#include "widgets/segmented_control.h"
#include "model/wamacs.h"
#include "io/input.h"
#include "page_views.h"
#include "qt_printers.h"

#include <QApplication>
#include <QDir>
#include <QAbstractItemDelegate>
#include <QFontInfo>
#include <QHeaderView>
#include <QCheckBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace norvessa;

namespace {

// Keeps a picture to be looked at when NORVESSA_SCREENSHOT_DIR names a folder.
void keep(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("NORVESSA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    widget->grab().save(QStringLiteral("%1/%2.png").arg(dir, name));
}

// With pictures kept, `widget` in the other two themes as well, the window left in Light.
void keep_in_every_theme(DemoWindow &window, QWidget *widget, const QString &name)
{
    if (qEnvironmentVariableIsEmpty("NORVESSA_SCREENSHOT_DIR"))
        return;
    for (const ThemeName theme : { ThemeName::DARK, ThemeName::AQUA, ThemeName::LIGHT }) {
        window.set_theme(theme);
        QCoreApplication::processEvents();
        keep(widget, name + QLatin1Char('-') + value_text(theme).toLower());
    }
}

QString tag(const char *language, int percent, double ratio)
{
    return QStringLiteral("%1-%2-r%3")
        .arg(QString::fromLatin1(language).left(2).toLower())
        .arg(percent)
        .arg(ratio);
}

// The application at a display ratio: its font and sheet as the program starts them with
// appearance/display_scale, put back at the end.
class DisplayRatio
{
public:
    explicit DisplayRatio(double ratio)
        : font_(QApplication::font())
    {
        QFont scaled = font_;
        scaled.setPointSizeF(font_.pointSizeF() * ratio);
        app()->set_display_ratio(ratio);
        QApplication::setFont(scaled);
        app()->apply_theme(Settings().theme());
    }
    ~DisplayRatio()
    {
        app()->set_display_ratio(1.0);
        QApplication::setFont(font_);
        app()->apply_theme(Settings().theme());
    }
    DisplayRatio(const DisplayRatio &) = delete;
    DisplayRatio &operator=(const DisplayRatio &) = delete;

private:
    static SpectroApp *app() { return static_cast<SpectroApp *>(qApp); }
    QFont font_;
};

// A window at 1060 × 720 (times the ratio) carried to the results page with every row of the
// first demonstration plotted.
std::unique_ptr<DemoWindow> results_window(double ratio)
{
    auto w = std::make_unique<DemoWindow>();
    w->resize(QSize(1060, 720) * ratio);
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->open_input(bundled_demo_path(QStringLiteral("demo_1")));
    selection_view(*w).select_all_button->click();
    selection_view(*w).generate_button->click();
    processing_view(*w).select_all_processed_button->click();
    processing_view(*w).process_generate_button->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->current_page(), int(DemoWindow::RESULTS));
    return w;
}

// The ink of each header section's text in a grab of the header: its left and right columns
// and its height, in logical pixels; rows near the header's edges (its rule) are left out, and so
// are columns inked from top to bottom (section lines).
struct Ink
{
    int left = -1, right = -1, height = 0;
};

std::vector<Ink> header_ink(QHeaderView &header)
{
    const QImage shot = header.grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    std::vector<Ink> found;
    for (int section = 0; section < header.count(); ++section) {
        const int x0 = int(header.sectionViewportPosition(section) * ratio);
        const int x1 = std::min(shot.width(), x0 + int(header.sectionSize(section) * ratio));
        if (x0 < 0 || x0 >= x1) {
            found.push_back({});
            continue;
        }
        const int y0 = int(3 * ratio), y1 = shot.height() - int(3 * ratio);
        const int paper = shot.pixelColor(x0 + int(3 * ratio), y0).lightness();
        Ink ink;
        int top = shot.height(), bottom = -1;
        for (int x = x0; x < x1; ++x) {
            int inked = 0, first = -1, last = -1;
            for (int y = y0; y < y1; ++y) {
                if (std::abs(shot.pixelColor(x, y).lightness() - paper) > 60) {
                    ++inked;
                    last = y;
                    if (first < 0)
                        first = y;
                }
            }
            if (inked == 0 || inked > (y1 - y0) * 8 / 10)
                continue;
            if (ink.left < 0)
                ink.left = int((x - x0) / ratio);
            ink.right = int((x - x0) / ratio);
            top = std::min(top, first);
            bottom = std::max(bottom, last);
        }
        ink.height = bottom >= top ? int((bottom - top + 1) / ratio) : 0;
        found.push_back(ink);
    }
    return found;
}

// The width the delegate asks for the widest cell of a column.
int widest_cell(const QTableWidget &table, int column)
{
    QStyleOptionViewItem option;
    option.initFrom(&table);
    option.font = table.font();
    option.fontMetrics = QFontMetrics(option.font);
    option.features = QStyleOptionViewItem::HasDisplay;
    int widest = 0;
    for (int row = 0; row < table.rowCount(); ++row) {
        const QModelIndex index = table.model()->index(row, column);
        option.text = index.data().toString();
        widest = std::max(widest, table.itemDelegate()->sizeHint(option, index).width());
    }
    return widest;
}

// At every text scale from 90 to 200 % in both languages, and at 100 and 200 % on a display
// ratio of 2, each header of the overall-mean table shows whole in its section (as much of it
// as in a section the width of the table), in a font that grows with the text scale, and no
// column or row is smaller than its cells.
TEST(LargeText, OverallMeanHeadersShowWholeAtEveryScale)
{
    struct Setting
    {
        double ratio;
        std::vector<int> percents;
    };
    const Setting settings[] = { { 1.0, { 90, 100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200 } },
        { 2.0, { 100, 200 } } };
    for (const Setting &setting : settings) {
        DisplayRatio at(setting.ratio);
        auto w = results_window(setting.ratio);
        for (const char *language : { "English", "Japanese" }) {
            w->apply_language(QLatin1String(language));
            int height_at_100 = 0;
            for (const int percent : setting.percents) {
                w->set_font_scale(percent);
                results_view(*w).show_table_button->click();
                QCoreApplication::processEvents();
                QTableWidget *table = w->overall_mean_dialog->table;
                const QString where = QStringLiteral("%1 at %2 %, display ratio %3")
                                          .arg(QLatin1String(language))
                                          .arg(percent)
                                          .arg(setting.ratio);
                QHeaderView *header = table->horizontalHeader();
                std::vector<Ink> inks;
                for (int c = 0; c < table->columnCount(); ++c) {
                    // Where the columns are wider than the table, scrolled to as a user does.
                    table->scrollTo(table->model()->index(0, c));
                    inks.push_back(header_ink(*header)[size_t(c)]);
                }
                table->scrollTo(table->model()->index(0, 0));
                for (int c = 0; c < table->columnCount(); ++c) {
                    // The same header alone in a section as wide as the header: its whole ink.
                    const int width = header->sectionSize(c);
                    header->resizeSection(c, header->width());
                    header->setOffset(header->sectionPosition(c));
                    const Ink whole = header_ink(*header)[size_t(c)];
                    header->resizeSection(c, width);
                    header->setOffset(0);
                    EXPECT_GE(inks[size_t(c)].right - inks[size_t(c)].left + 1,
                        whole.right - whole.left)
                        << where.toStdString() << " column " << c;
                    EXPECT_GE(table->columnWidth(c), widest_cell(*table, c))
                        << where.toStdString() << " column " << c;
                    for (int row = 0; row < table->rowCount(); ++row)
                        EXPECT_GE(table->rowHeight(row), QFontMetrics(table->font()).height())
                            << where.toStdString() << " row " << row;
                }
                // "WAMACS", in capitals in both languages: its height follows the scale.
                if (percent == 100)
                    height_at_100 = inks[0].height;
                if (height_at_100 > 0) {
                    EXPECT_NEAR(inks[0].height, height_at_100 * percent / 100.0,
                        std::max(2.0, height_at_100 * percent / 100.0 * 0.15))
                        << where.toStdString();
                }
                if (percent == 100 || percent == 200)
                    keep_in_every_theme(*w, w->overall_mean_dialog,
                        QStringLiteral("table-") + tag(language, percent, setting.ratio));
                w->overall_mean_dialog->close();
            }
        }
        w->apply_language(QStringLiteral("English"));
        w->set_font_scale(100);
    }
}


// Whether a pixel carries something drawn on the chart's white canvas.
bool inked(const QImage &image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return std::min({ c.red(), c.green(), c.blue() }) < 225;
}

// The height of the ink inside `rect` (logical pixels) of a grab.
int ink_height(const QImage &image, const QRectF &rect)
{
    const qreal ratio = image.devicePixelRatio();
    const QRect area = QRectF(rect.topLeft() * ratio, rect.size() * ratio).toAlignedRect()
                           .intersected(image.rect());
    int top = area.bottom() + 1, bottom = area.top() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (inked(image, x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom >= top ? int((bottom - top + 1) / ratio) : 0;
}

// The dialog's own layout: no two of its shown parts overlap, each lies inside it, and no
// control of the row under the note is squeezed below what it asks for.
void expect_parts_apart(SpectraDialog *dialog, const QString &where)
{
    // The dialog's own parts, and those of the area that scrolls under its heading.
    const auto *content_area
        = dialog->findChild<QScrollArea *>(QStringLiteral("demoSpectraContentArea"));
    ASSERT_NE(content_area, nullptr) << where.toStdString();
    for (QWidget *holder : { static_cast<QWidget *>(dialog), content_area->widget() }) {
        std::vector<QWidget *> parts;
        for (QWidget *child : holder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (child->isVisible() && !child->isWindow())
                parts.push_back(child);
        EXPECT_GE(parts.size(), 3u) << where.toStdString();
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_TRUE(holder->rect().contains(parts[i]->geometry()))
                << where.toStdString() << " " << parts[i]->metaObject()->className() << " "
                << parts[i]->objectName().toStdString();
            for (size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(parts[i]->geometry().intersects(parts[j]->geometry()))
                    << where.toStdString() << " " << parts[i]->objectName().toStdString() << " ("
                    << parts[i]->metaObject()->className() << ") and "
                    << parts[j]->objectName().toStdString() << " ("
                    << parts[j]->metaObject()->className() << ")";
        }
    }
    for (QWidget *control : std::initializer_list<QWidget *> { dialog->stage_control,
             dialog->spread_check, dialog->scans_check, dialog->intervals_check,
             dialog->reset_button }) {
        EXPECT_GE(control->width(), control->sizeHint().width())
            << where.toStdString() << " " << control->objectName().toStdString();
        EXPECT_GE(control->height(), control->sizeHint().height())
            << where.toStdString() << " " << control->objectName().toStdString();
    }
}

// On the results page at 1060 × 720 (twice that at a display ratio of 2), in both languages and
// at text scales from 90 to 200 %: no two coordinate labels meet, no label meets a value chip,
// every one lies inside the chart, and everything drawn outside the chart's disc lies within a
// label or chip (so the places tested are where the texts are drawn). At a display ratio of 2 the
// targets are drawn twice as tall as at 1.
TEST(LargeText, AquagramLabelsKeepApartAndInsideTheChart)
{
    std::map<QString, int> label_height; // language and percent, at ratio 1
    for (const double ratio : { 1.0, 2.0 }) {
        DisplayRatio at(ratio);
        auto w = results_window(ratio);
        for (const char *language : { "English", "Japanese" }) {
            w->apply_language(QLatin1String(language));
            for (const int percent : { 90, 100, 150, 200 }) {
                if (ratio > 1 && percent != 100 && percent != 200)
                    continue;
                w->set_font_scale(percent);
                QCoreApplication::processEvents();
                const QString where = tag(language, percent, ratio);
                DemoAquagramChart *chart = results_view(*w).chart;
                ASSERT_NE(chart, nullptr);
                // The whole chart in view: the page scrolls only up and down.
                const QWidget *view = w->page_scroll->viewport();
                const QRect shown(chart->mapTo(view, QPoint(0, 0)), chart->size());
                EXPECT_GE(shown.left(), 0) << where.toStdString();
                EXPECT_LE(shown.right(), view->width() - 1) << where.toStdString();
                const ChartLayout &layout = chart->layout();
                const QRectF bounds(chart->rect());
                ASSERT_EQ(layout.labels.size(), CLASSIC_12.size());
                EXPECT_GE(layout.chips.size(), 1u) << where.toStdString();
                std::vector<QRectF> texts;
                for (const ChartAxisLabel &label : layout.labels)
                    texts.push_back(label.rect);
                for (const ChartChip &chip : layout.chips)
                    texts.push_back(chip.rect);
                for (size_t i = 0; i < texts.size(); ++i) {
                    EXPECT_TRUE(bounds.contains(texts[i])) << where.toStdString() << " text " << i;
                    for (size_t j = i + 1; j < texts.size(); ++j)
                        EXPECT_FALSE(texts[i].intersects(texts[j]))
                            << where.toStdString() << " texts " << i << " and " << j;
                }
                const QImage image = chart->grab().toImage();
                const qreal dpr = image.devicePixelRatio();
                const QPointF centre = layout.geometry.centre;
                const double disc = layout.geometry.radius + 3 * ratio;
                int stray = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x) {
                        const QPointF p((x + 0.5) / dpr, (y + 0.5) / dpr);
                        if (!inked(image, x, y) || std::hypot(p.x() - centre.x(), p.y() - centre.y()) <= disc)
                            continue;
                        if (std::none_of(texts.begin(), texts.end(), [&](const QRectF &r) {
                                return r.adjusted(-1.5, -1.5, 1.5, 1.5).contains(p);
                            }))
                            ++stray;
                    }
                EXPECT_EQ(stray, 0) << where.toStdString();
                // The first label's target line ("1342nm").
                const QRectF first = layout.labels[0].rect;
                const int height = ink_height(
                    image, QRectF(first.topLeft(), QSizeF(first.width(), layout.labels[0].first_line)));
                const QString key = QStringLiteral("%1 %2").arg(QLatin1String(language)).arg(percent);
                if (ratio == 1.0)
                    label_height[key] = height;
                else
                    EXPECT_NEAR(height, 2.0 * label_height[key], 0.15 * 2.0 * label_height[key])
                        << where.toStdString();
                if (percent == 100 || percent == 200)
                    keep_in_every_theme(*w, w.get(), QStringLiteral("results-") + where);
                keep(chart, QStringLiteral("aquagram-") + where);
            }
        }
        w->apply_language(QStringLiteral("English"));
        w->set_font_scale(100);
    }
}


// The spectra dialog over the results page of a 1060 × 720 window (twice that at a display ratio
// of 2), in both languages, at 100 and 200 % and at each stage: each axis keeps three ticks or
// more, no two texts of the chart meet and all lie inside it, everything drawn outside the plot
// lies within a text (or is an axis and its tick marks), the texts are twice as tall at a display
// ratio of 2, and the dialog's parts (heading, note, the row of stage and boxes, chart, legend,
// buttons) keep apart with every control at least as large as it asks to be.
TEST(LargeText, SpectraDialogTextsAndPartsKeepApart)
{
    std::map<QString, int> title_height; // language and percent, at ratio 1
    for (const double ratio : { 1.0, 2.0 }) {
        DisplayRatio at(ratio);
        auto w = results_window(ratio);
        results_view(*w).view_spectra_button->click();
        SpectraDialog *dialog = w->spectra_dialog;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        const QSize opening = dialog->size();
        for (const char *language : { "English", "Japanese" }) {
            w->apply_language(QLatin1String(language));
            for (const int percent : { 100, 200 }) {
              // As the dialog opens on the test's 800 × 800 screen, and (for the same text on a
              // larger one) as it grows with the text up to a full-HD screen at the ratio.
              for (const bool full_hd : { false, true }) {
                if (ratio > 1 && !full_hd)
                    continue;
                dialog->resize(opening);
                w->set_font_scale(percent);
                if (full_hd)
                    dialog->resize((QSize(720, 560) * (percent / 100.0) * ratio)
                                       .boundedTo(QSize(1920, 1080) * ratio)
                                       .expandedTo(dialog->size()));
                for (const SpectraStage stage :
                    { SpectraStage::Raw, SpectraStage::Snv, SpectraStage::Prepared }) {
                    dialog->set_stage(stage);
                    QCoreApplication::processEvents();
                    const QString where = QStringLiteral("%1%2 at %3")
                                              .arg(tag(language, percent, ratio),
                                                  full_hd ? QStringLiteral("-hd") : QString(),
                                                  spectra_stage_key(stage));
                    SpectraChart *chart = dialog->chart;
                    const std::vector<SpectraText> texts = chart->texts();
                    const auto count = [&](SpectraText::Kind kind) {
                        return std::count_if(texts.begin(), texts.end(),
                            [&](const SpectraText &t) { return t.kind == kind; });
                    };
                    EXPECT_GE(count(SpectraText::ValueTick), 3) << where.toStdString();
                    EXPECT_GE(count(SpectraText::WavelengthTick), 3) << where.toStdString();
                    EXPECT_EQ(count(SpectraText::Coordinate), 12) << where.toStdString();
                    const QRectF bounds(chart->rect());
                    for (size_t i = 0; i < texts.size(); ++i) {
                        EXPECT_TRUE(bounds.contains(texts[i].rect))
                            << where.toStdString() << " " << texts[i].text.toStdString();
                        for (size_t j = i + 1; j < texts.size(); ++j)
                            EXPECT_FALSE(texts[i].rect.intersects(texts[j].rect))
                                << where.toStdString() << " " << texts[i].text.toStdString()
                                << " and " << texts[j].text.toStdString();
                    }
                    const QImage image = chart->picture(1.0);
                    const QRectF plot = chart->plot_rect();
                    const QRectF axes = plot.adjusted(-2, -2, 2, 5 * 2 * ratio + 2);
                    int stray = 0;
                    for (int y = 0; y < image.height(); ++y)
                        for (int x = 0; x < image.width(); ++x) {
                            const QPointF p(x + 0.5, y + 0.5);
                            if (!inked(image, x, y) || axes.contains(p))
                                continue;
                            if (std::none_of(texts.begin(), texts.end(), [&](const SpectraText &t) {
                                    return t.rect.adjusted(-1.5, -1.5, 1.5, 1.5).contains(p);
                                }))
                                ++stray;
                        }
                    EXPECT_EQ(stray, 0) << where.toStdString();
                    // The wavelength axis title, drawn twice as tall at a display ratio of 2.
                    const auto title = std::find_if(texts.begin(), texts.end(),
                        [](const SpectraText &t) { return t.kind == SpectraText::WavelengthTitle; });
                    ASSERT_NE(title, texts.end());
                    const int height = ink_height(image, title->rect);
                    const QString key = QStringLiteral("%1 %2").arg(QLatin1String(language)).arg(percent);
                    if (full_hd && ratio == 1.0)
                        title_height[key] = height;
                    else if (full_hd)
                        EXPECT_NEAR(height, 2.0 * title_height[key], 0.15 * 2.0 * title_height[key])
                            << where.toStdString();
                    expect_parts_apart(dialog, where);
                    // The legend's area shows whole rows: up to three, fewer in a short dialog.
                    const QScrollArea *legend_area = dialog->findChild<QScrollArea *>(
                        QStringLiteral("demoSpectraLegendArea"));
                    const int legend_width = legend_area->viewport()->width();
                    const std::set<int> whole_rows = { dialog->legend->rows_height(legend_width, 1),
                        dialog->legend->rows_height(legend_width, 2),
                        dialog->legend->rows_height(legend_width, 3) };
                    EXPECT_TRUE(whole_rows.count(legend_area->height())) << where.toStdString();
                    EXPECT_EQ(QFontInfo(dialog->legend->font()).pixelSize(),
                        QFontInfo(results_view(*w).legend_strip->font()).pixelSize())
                        << where.toStdString() << ": the results page's legend text";
                    const QString name = QStringLiteral("spectra-%1%2-%3")
                                             .arg(tag(language, percent, ratio),
                                                 full_hd ? QStringLiteral("-hd") : QString(),
                                                 spectra_stage_key(stage));
                    if (stage == SpectraStage::Prepared)
                        keep_in_every_theme(*w, dialog, name);
                    else
                        keep(dialog, name);
                }
              }
            }
        }
        dialog->close();
        w->apply_language(QStringLiteral("English"));
        w->set_font_scale(100);
    }
}

// On the tests' 800 × 800 screen the dialog at a display ratio of 2 is far too short for its
// note, controls, chart and legend: they scroll under the heading, the plot keeps 200 px times
// the ratio, and the buttons stay whole in view. At a ratio of 1 and 100 % text nothing scrolls.
TEST(LargeText, SpectraDialogScrollsRatherThanSqueezeThePlot)
{
    struct Case
    {
        double ratio;
        int percent;
        bool scrolls;
    };
    for (const Case &c : { Case { 1.0, 100, false }, Case { 2.0, 100, true }, Case { 2.0, 200, true } }) {
        DisplayRatio at(c.ratio);
        auto w = results_window(c.ratio);
        w->set_font_scale(c.percent);
        results_view(*w).view_spectra_button->click();
        SpectraDialog *dialog = w->spectra_dialog;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QCoreApplication::processEvents();
        const QString where = tag("English", c.percent, c.ratio);
        EXPECT_LE(dialog->height(), dialog->screen()->availableSize().height()) << where.toStdString();
        EXPECT_GE(dialog->chart->plot_rect().height(), 200 * c.ratio) << where.toStdString();
        for (QPushButton *button : { dialog->png_button, dialog->csv_button,
                 dialog->scans_csv_button, dialog->close_button }) {
            ASSERT_TRUE(button->isVisible()) << where.toStdString();
            const QRect shown(button->mapTo(dialog, QPoint(0, 0)), button->size());
            EXPECT_TRUE(dialog->rect().contains(shown))
                << where.toStdString() << " " << button->text().toStdString();
            EXPECT_GE(button->height(), button->sizeHint().height()) << where.toStdString();
        }
        auto *area = dialog->findChild<QScrollArea *>(QStringLiteral("demoSpectraContentArea"));
        ASSERT_NE(area, nullptr);
        QScrollBar *bar = area->verticalScrollBar();
        EXPECT_EQ(bar->maximum() > 0, c.scrolls) << where.toStdString();
        // Scrolled to the end, the legend's rows show whole above the buttons (at 200 % text at a
        // ratio of 2 the 800-px screen is narrower than the content; only the height counts here).
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        const QWidget *legend_area
            = dialog->findChild<QScrollArea *>(QStringLiteral("demoSpectraLegendArea"));
        const QRect legend(legend_area->mapTo(area->viewport(), QPoint(0, 0)), legend_area->size());
        EXPECT_GT(legend.height(), 0) << where.toStdString();
        EXPECT_GE(legend.top(), 0) << where.toStdString();
        EXPECT_LE(legend.bottom(), area->viewport()->rect().bottom()) << where.toStdString();
        keep(dialog, QStringLiteral("spectra-scrolled-") + where);
        dialog->close();
    }
}

// At 200 % text, at display ratios 1 and 2, the hover card of every point of every line (and of
// every coordinate marker of the spectra chart) lies wholly inside its chart, in a 560-px-wide
// chart as on the results page and in the spectra dialog; without room the card is drawn smaller
// rather than past the chart's edge.
TEST(LargeText, HoverCardsStayInsideTheChart)
{
    for (const double ratio : { 1.0, 2.0 }) {
        DisplayRatio at(ratio);
        auto w = results_window(ratio);
        w->set_font_scale(200);
        results_view(*w).view_spectra_button->click();
        SpectraDialog *dialog = w->spectra_dialog;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QCoreApplication::processEvents();
        DemoAquagramChart *page_chart = results_view(*w).chart;
        ASSERT_NE(page_chart, nullptr);
        DemoAquagramChart narrow_chart(page_chart->analysis(), QColor("#FFFFFF"), 200);
        narrow_chart.resize(560, 460);
        SpectraChart narrow_spectra;
        narrow_spectra.set_font_scale(200);
        narrow_spectra.set_data(dialog->chart->data());
        narrow_spectra.resize(560, 400);

        const QString where = tag("English", 200, ratio);
        for (DemoAquagramChart *chart : { page_chart, &narrow_chart }) {
            const QRectF bounds(chart->rect());
            const QString name = QStringLiteral("%1 aquagram %2 px").arg(where).arg(chart->width());
            for (const double zoom : { 1.0, 3.0 }) {
                ChartViewState state = chart->view_state();
                state.zoom = zoom;
                const ChartLayout layout = chart_layout(bounds, chart->analysis(), state);
                for (int line = 0; line < int(chart->analysis().data.rows()); ++line)
                    for (int i = 0; i < int(CLASSIC_12.size()); ++i) {
                        state.hover = ChartHover { line, i };
                        const QRectF card = chart_hover_card_area(
                            bounds, chart->analysis(), layout, state, chart->font(), chart);
                        EXPECT_FALSE(card.isEmpty()) << name.toStdString();
                        EXPECT_TRUE(bounds.adjusted(4, 4, -4, -4).contains(card))
                            << name.toStdString() << " zoom " << zoom << " line " << line
                            << " coordinate " << i << ": left " << card.left() << " right " << card.right();
                    }
            }
        }
        for (SpectraChart *chart : { dialog->chart, &narrow_spectra }) {
            const QRectF bounds(chart->rect());
            const QString name = QStringLiteral("%1 spectra %2 px").arg(where).arg(chart->width());
            const int channels = int(chart->data().wavelengths.size());
            std::vector<SpectraHover> hovers;
            for (int line = 0; line < int(chart->data().lines.size()); ++line)
                for (const int index : { 0, channels / 2, channels - 1 })
                    hovers.push_back({ line, index, -1, -1 });
            for (int m = 0; m < int(CLASSIC_12.size()); ++m)
                if (const auto marker = chart->hover_at(
                        QPointF(chart->x_of(CLASSIC_12[size_t(m)].target_nm), chart->plot_rect().top() + 1)))
                    hovers.push_back(*marker);
            for (const SpectraHover &hover : hovers) {
                const QRectF card = chart->hover_card_area(hover);
                EXPECT_FALSE(card.isEmpty()) << name.toStdString();
                EXPECT_TRUE(bounds.adjusted(4, 4, -4, -4).contains(card))
                    << name.toStdString() << " line " << hover.line << " index " << hover.index
                    << " marker " << hover.marker << ": left " << card.left() << " right " << card.right();
            }
        }
        // Hovered with the pointer at the leftmost point, to be looked at (the spectra chart at
        // the usual ratio: at 200 % text and a ratio of 2 a 560 × 400 one has no room for a plot).
        if (!qEnvironmentVariableIsEmpty("NORVESSA_SCREENSHOT_DIR")) {
            const QPointF *points = narrow_chart.layout().line_points(0);
            const QPointF leftmost = *std::min_element(points, points + CLASSIC_12.size(),
                [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
            const QPointF first(narrow_spectra.x_of(narrow_spectra.data().wavelengths[0]),
                narrow_spectra.y_of(narrow_spectra.data().lines[0].values[0]));
            std::vector<std::pair<QWidget *, QPointF>> hovered { { &narrow_chart, leftmost } };
            if (ratio == 1.0)
                hovered.emplace_back(&narrow_spectra, first);
            for (const auto &[chart, at] : hovered) {
                chart->show();
                EXPECT_TRUE(QTest::qWaitForWindowExposed(chart));
                QCoreApplication::processEvents();
                QMouseEvent move(QEvent::MouseMove, at, chart->mapToGlobal(at), Qt::NoButton,
                    Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(chart, &move);
                keep(chart, QStringLiteral("hover-left-%1-%2")
                                .arg(chart == &narrow_chart ? u"aquagram" : u"spectra", where));
            }
        }
        dialog->close();
        w->set_font_scale(100);
    }
}

// Where there is room, a hover card is 46 px tall times the text scale and the display ratio
// (a line's card in both charts; the spectra card once kept its 100 % size at a ratio of 2 while
// its texts doubled).
TEST(LargeText, HoverCardsGrowWithTheDisplayRatioWhereThereIsRoom)
{
    DemoAnalysis analysis;
    analysis.data = Matrix::Constant(1, 12, 0.5);
    analysis.data(0, 3) = 0.9;
    analysis.coordinates_nm.resize(12);
    for (int i = 0; i < 12; ++i)
        analysis.coordinates_nm[i] = CLASSIC_12[size_t(i)].target_nm;
    analysis.group_names = { QStringLiteral("Tap") };
    SpectraChartData spectra;
    spectra.wavelengths = Vector::LinSpaced(41, 1300, 1600);
    spectra.lines.push_back({ QStringLiteral("Tap"), QColor("#0070c0"), Vector::Constant(41, 0.5), {}, {}, {} });
    for (const double ratio : { 1.0, 2.0 })
        for (const int percent : { 100, 150 }) {
            DisplayRatio at(ratio);
            const double expected = 46 * ratio * percent / 100;
            DemoAquagramChart aquagram(analysis, QColor("#FFFFFF"), percent);
            aquagram.resize(1600, 1200);
            ChartViewState state = aquagram.view_state();
            state.hover = ChartHover { 0, 3 };
            const QRectF bounds(aquagram.rect());
            EXPECT_DOUBLE_EQ(chart_hover_card_area(bounds, analysis,
                                 chart_layout(bounds, analysis, state), state, aquagram.font(), &aquagram)
                                 .height(),
                expected)
                << "aquagram, ratio " << ratio << ", " << percent << " %";
            SpectraChart chart;
            chart.set_font_scale(percent);
            chart.set_data(spectra);
            chart.resize(1600, 1200);
            EXPECT_DOUBLE_EQ(chart.hover_card_area({ 0, 20, -1, -1 }).height(), expected)
                << "spectra, ratio " << ratio << ", " << percent << " %";
        }
}

} // namespace
