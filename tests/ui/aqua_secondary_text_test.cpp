// Secondary texts straight on the Aqua gradient (sub-headings, notes, counters, the export
// status, the words of the outlined buttons) stay readable where the gradient turns pale, as
// they are on Light's and Dark's plain surfaces: measured on the window as drawn, against the
// pixels under each text.
#include "contrast.h"
#include "io/input.h"
#include "page_views.h"
#include "window/demo_window.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace norvessa;

namespace {

using norvessa::testing::contrast;

// The lowest contrast between a secondary text's colour and the window's pixels along the top
// and bottom edges of its label (where no glyph reaches), for every such label on show; for an
// enabled outlined button, between its words' colour and the pixels beside them inside it.
struct Worst
{
    double ratio = 100.0;
    QString text;
};

Worst worst_secondary_text(DemoWindow &window)
{
    const QImage shot = window.grab().toImage();
    Worst worst;
    for (QLabel *label : window.findChildren<QLabel *>()) {
        const QString name = label->objectName();
        if (!label->isVisible() || label->text().isEmpty()
            || (name != u"demoMuted" && name != u"demoSubheading" && name != u"demoCounter"))
            continue;
        const QColor text = label->palette().color(QPalette::WindowText);
        const QRect box(label->mapTo(&window, QPoint(0, 0)), label->size());
        for (int x = box.left(); x <= box.right(); x += 4) {
            for (const int y : { box.top(), box.bottom() }) {
                if (!shot.rect().contains(x, y))
                    continue;
                const double ratio = contrast(text, shot.pixelColor(x, y));
                if (ratio < worst.ratio)
                    worst = { ratio, label->text() };
            }
        }
    }
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        if (!button->isVisible() || !button->isEnabled()
            || button->objectName() != u"demoSecondaryButton")
            continue;
        const QColor words = button->palette().color(QPalette::ButtonText);
        const QRect box(button->mapTo(&window, QPoint(0, 0)), button->size());
        // Inside the outline, left of the centred words.
        const QPoint beside(box.left() + 5, box.center().y());
        const double ratio = contrast(words, shot.pixelColor(beside));
        if (ratio < worst.ratio)
            worst = { ratio, button->text() };
    }
    return worst;
}

TEST(AquaSecondaryText, ReadsAtLeastThreeToOneOnTheGradientOnEveryPage)
{
    DemoWindow window;
    window.resize(1060, 720);
    window.set_theme(ThemeName::AQUA);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.open_input(bundled_demo_path(QStringLiteral("demo_2")));
    // The selection page: file name, introduction, sort caption, counter, SNV notes.
    selection_view(window).select_all_button->click();
    Worst worst = worst_secondary_text(window);
    EXPECT_GE(worst.ratio, 3.0) << "selection page: " << worst.text.toStdString();

    selection_view(window).generate_button->click();
    processing_view(window).select_all_processed_button->click();
    processing_view(window).process_generate_button->click();
    // The results page: provenance, and the export status at the row's pale end.
    window.results_page->show_export_saved(QStringLiteral("Norvessa_Preview.csv"));
    worst = worst_secondary_text(window);
    EXPECT_GE(worst.ratio, 3.0) << "results page: " << worst.text.toStdString();
}

} // namespace
