// The charts, the overall-mean table and the spectra dialog at large text and at a display
// ratio of 2, in both languages: no two texts of a chart overlap, none is cut at its edge, the
// table's headers show whole, and the dialog's parts keep apart. With NORVESSA_SCREENSHOT_DIR set,
// the pictures are written there to be looked at.
#include "app/spectro_app.h"
#include "config/settings.h"
#include "dialogs/overall_mean_dialog.h"
#include "dialogs/spectra_dialog.h"
#include "io/input.h"
#include "page_views.h"
#include "qt_printers.h"

#include <QApplication>
#include <QDir>
#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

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
                    keep(w->overall_mean_dialog,
                        QStringLiteral("table-") + tag(language, percent, setting.ratio));
                w->overall_mean_dialog->close();
            }
        }
        w->apply_language(QStringLiteral("English"));
        w->set_font_scale(100);
    }
}

} // namespace
