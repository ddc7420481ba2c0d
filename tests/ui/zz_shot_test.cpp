/*
 * Renders the results window and its table dialog to PNG files under different themes, driving one
 * window through a fixed sequence so later pictures inherit the state built earlier.
 */
#include "results_page_access.h"
#include <QScreen>
#include <QTableWidget>
using namespace norvessa;
using namespace norvessa::results_test;
TEST(Shot, Take)
{
    const QString out = qEnvironmentVariable("SHOT_DIR");
    // Unset and empty both land here, before any window is built.
    if (out.isEmpty()) GTEST_SKIP();
    auto w = window_with_demo_rows();
    w->set_theme(ThemeName::DARK);
    ResultsPageTestAccess::choose_only(*w, {"Basalt","Granite","Quartz","Calcite","Opal","Talc"});
    ResultsPageTestAccess::derive(*w, "average", {"Granite","Quartz"});
    ResultsPageTestAccess::generate(*w);
    ResultsPageTestAccess::legend(*w).at(2)->click();
    // Keeps the event loop running, unlike a plain sleep, so queued repaints can happen before the
    // grab.
    QTest::qWait(200);
    w->grab().save(out + "/results_dark.png");
    w->set_theme(ThemeName::LIGHT);
    QTest::qWait(200);
    w->grab().save(out + "/results_light.png");
    ResultsPageTestAccess::show_table(*w);
    // Indices are zero-based and item() returns null for an absent cell, so the table needs at
    // least four rows and columns.
    w->overall_mean_dialog->table->item(1,1)->setSelected(true);
    w->overall_mean_dialog->table->item(3,3)->setSelected(true);
    w->overall_mean_dialog->copy_table();
    QTest::qWait(200);
    w->overall_mean_dialog->grab().save(out + "/table_light.png");
    w->set_theme(ThemeName::AQUA);
    QTest::qWait(200);
    w->overall_mean_dialog->grab().save(out + "/table_aqua.png");
    ResultsPageTestAccess::export_to_path(*w, "png", out + "/export.png");
    w->set_theme(ThemeName::LIGHT);
}
