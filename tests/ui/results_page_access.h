#pragma once

// What the results page and export tests share: the window's workflow state filled from a real
// input through the core functions, so these tests need none of the earlier pages' widgets.
#include "analysis/derived_rows.h"
#include "analysis/preprocessing.h"
#include "analysis/repeat_groups.h"
#include "chart/aquagram_chart.h"
#include "dialogs/overall_mean_dialog.h"
#include "io/input.h"
#include "page_views.h"
#include "widgets/legend_strip.h"
#include "window/demo_window.h"

#include <QAccessible>
#include <QFileInfo>
#include <QPalette>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace norvessa {

// A legend entry as the tests meet it: the strip's entry of one line, read through what the
// user and a screen reader see and clicked with the mouse, as the button it replaced was.
struct LegendEntryHandle
{
    LegendStrip *strip = nullptr;
    int line = -1;

    const LegendEntryHandle *operator->() const { return this; }
    QAccessibleInterface *accessible() const
    {
        return QAccessible::queryAccessibleInterface(strip)->child(line);
    }
    QString objectName() const { return strip->objectName(); }
    bool isCheckable() const { return accessible()->state().checkable; }
    bool isChecked() const { return accessible()->state().checked; }
    QString text() const { return strip->entry_text(line); }
    QString accessibleName() const { return accessible()->text(QAccessible::Name); }
    QString toolTip() const { return strip->tool_tip(line); }
    QVariant property(const char *name) const
    {
        if (QByteArray(name) != "hidden")
            return QVariant();
        return strip->is_shown(line) ? QStringLiteral("false") : QStringLiteral("true");
    }
    QIcon icon() const { return strip->is_shown(line) ? QIcon() : strip->hidden_icon(); }
    QSize iconSize() const { return LegendStrip::icon_size(); }
    QPalette palette() const
    {
        QPalette palette;
        palette.setColor(QPalette::ButtonText, strip->entries().at(size_t(line)).color);
        return palette;
    }
    int height() const { return strip->entry_rect(line).height(); }
    void click() const
    {
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->entry_rect(line).center());
    }
};

struct ResultsPageTestAccess
{
    // Opens `path` as the window's input, as a successful open leaves the state.
    static void open(DemoWindow &w, const QString &path)
    {
        w.source_path_ = path;
        w.data_ = load_demo_input(path);
        w.repeat_summary_ = summarize_demo_repeats(w.data_->sample_names);
        w.set_page(DemoWindow::SELECT);
    }

    // Continue with `groups` (every group when empty) and every prepared row chosen.
    static void prepare(DemoWindow &w, QStringList groups = {},
        const QString &range = QStringLiteral("first_overtone"))
    {
        if (groups.isEmpty())
            groups = w.repeat_summary_->group_names();
        w.selected_group_names_ = groups;
        w.prepared_rows_ = prepare_preview_groups(*w.data_, *w.recipe_, groups, range);
        w.processed_rows_ = w.prepared_rows_;
        w.checked_processed_names_.clear();
        for (const PreviewProcessedRow &row : w.prepared_rows_)
            w.checked_processed_names_.insert(row.name);
        w.set_page(DemoWindow::PROCESS);
    }

    // Appends a derived row of the named rows, optionally renamed, and chooses it.
    static void derive(DemoWindow &w, const QString &operation, const QStringList &names,
        const QString &rename = {})
    {
        std::vector<PreviewProcessedRow> operands;
        for (const QString &name : names)
            operands.push_back(row(w, name));
        PreviewProcessedRow derived = create_preview_derived_row(operation, operands);
        if (!rename.isEmpty())
            derived.name = rename;
        w.processed_rows_.push_back(derived);
        w.checked_processed_names_.insert(derived.name);
    }

    static void choose_only(DemoWindow &w, const QStringList &names)
    {
        w.checked_processed_names_ = QSet<QString>(names.begin(), names.end());
    }

    static PreviewProcessedRow row(const DemoWindow &w, const QString &name)
    {
        for (const PreviewProcessedRow &row : w.processed_rows_)
            if (row.name == name)
                return row;
        ADD_FAILURE() << "no row " << name.toStdString();
        return {};
    }

    static void generate(DemoWindow &w) { w.generate(); }
    static const std::optional<DemoAnalysis> &analysis(const DemoWindow &w) { return w.analysis_; }
    static DemoAquagramChart *chart(const DemoWindow &w) { return results_view(w).chart; }
    static LegendStrip *legend_strip(const DemoWindow &w) { return results_view(w).legend_strip; }
    static std::map<int, LegendEntryHandle> legend(const DemoWindow &w)
    {
        std::map<int, LegendEntryHandle> entries;
        LegendStrip *strip = legend_strip(w);
        for (int line = 0; line < strip->count(); ++line)
            entries[line] = { strip, line };
        return entries;
    }
    static void show_table(DemoWindow &w) { w.show_overall_mean_table(); }
    static bool export_to_path(DemoWindow &w, const QString &extension, const QString &path)
    {
        return w.export_to_path(extension, path);
    }
    static void export_result(DemoWindow &w, const QString &extension)
    {
        w.export_result(extension);
    }
    static QString fixed_name(const QString &chosen, const QString &extension)
    {
        return DemoWindow::export_path_with_extension(chosen, extension);
    }
    static QString export_folder(const DemoWindow &w) { return w.export_folder(); }
    static QRect chart_image_rect(const DemoWindow &w)
    {
        return w.results_page->chart_image_rect();
    }
};

namespace results_test {

inline QString demo_path(const char *key)
{
    return bundled_demo_path(QString::fromLatin1(key));
}

// A shown window with the first demonstration workbook carried through Continue (every group,
// first overtone), ready to generate.
inline std::unique_ptr<DemoWindow> window_with_demo_rows()
{
    auto w = std::make_unique<DemoWindow>();
    w->apply_language(QStringLiteral("English")); // whatever an earlier test stored
    w->resize(1400, 900);
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    ResultsPageTestAccess::open(*w, demo_path("demo_1"));
    ResultsPageTestAccess::prepare(*w);
    return w;
}

// Debian's python3 has numpy and openpyxl, which a python3 earlier on PATH may lack.
inline QString python3()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
        ? QStringLiteral("/usr/bin/python3")
        : QStringLiteral("python3");
}

// Runs a program to its end and returns its standard output (failing the test on a bad exit).
inline QByteArray run_program(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString();
    const QByteArray err = process.readAllStandardError();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << err.toStdString();
    return process.readAllStandardOutput();
}

} // namespace results_test

} // namespace norvessa
