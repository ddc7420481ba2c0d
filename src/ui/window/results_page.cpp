// The results page: chart, legend, provenance, the overall-mean table and generation.
#include "window/demo_window.h"

#include "analysis/aquagram.h"
#include "app/themed_icons.h"
#include "chart/aquagram_chart.h"
#include "dialogs/overall_mean_dialog.h"
#include "report/palette.h"
#include "widgets/flow_layout.h"
#include "widgets/legend_strip.h"
#include "widgets/wrapping_label.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace norvessa {

namespace {

// At most this many rows of legend entries show at once; more lines scroll within the strip.
constexpr int LEGEND_VISIBLE_ROWS = 3;
// The chart's own minimum height (460 px) and the page around it already fill a window of the
// minimum height, which would leave the legend no room at all: on this page the chart may
// give way down to this height.
constexpr int CHART_MIN_HEIGHT_ON_PAGE = 320;

// The legend strip: as tall as its wrapped rows need, up to a few rows, and down to one row
// when the window is short; the rest scrolls within the strip.
class LegendScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    // Asks for the height of up to three wrapped rows at the current width. With the Maximum
    // vertical policy set in build_results_page, this hint is also the ceiling.
    QSize sizeHint() const override
    {
        return QSize(QScrollArea::sizeHint().width(), wanted_height(LEGEND_VISIBLE_ROWS));
    }
    // A width of 0 keeps long legend entries from forcing the panel wider; one row is the least
    // height the layout may squeeze the strip to.
    QSize minimumSizeHint() const override { return QSize(0, wanted_height(1)); }

protected:
    // The hints depend on the viewport width, which a layout does not know about, so a resize that
    // changes the wrapping has to announce the new height itself.
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        const int wanted = wanted_height(LEGEND_VISIBLE_ROWS);
        // updateGeometry makes the layout run again and may resize this widget again; acting only
        // on a changed height lets that settle. If narrowing takes the entries from one row to
        // two, the height is announced once, and a following resize at the same wrapping does
        // nothing.
        if (wanted != last_wanted_) {
            last_wanted_ = wanted;
            updateGeometry();
        }
    }

private:
    int wanted_height(int rows) const
    {
        // The cast is unchecked, so only a LegendStrip may be given to setWidget. Before that call
        // there is no widget and the height is 0; the width is held to at least 1 for a viewport
        // not laid out yet.
        const auto *strip = static_cast<const LegendStrip *>(widget());
        return strip ? strip->rows_height(std::max(1, viewport()->width()), rows) : 0;
    }

    // Starts at -1, meaning that no height has been announced yet.
    int last_wanted_ = -1;
};

} // namespace

// Builds the page once, from top to bottom: heading, chart panel with its zoom pill and legend,
// export row. Most texts are left empty and filled in by retranslate_results_page at the end, so
// whatever that method touches must exist by then.
QWidget *DemoWindow::build_results_page()
{
    auto *page = new QWidget;
    QVBoxLayout *layout = Page::page_layout();
    page->setLayout(layout);

    // The heading, chart header and export rows wrap when large text leaves the page narrow.
    auto *header = new FlowLayout;
    header->setSpacing(10);
    layout->addLayout(header);
    results_heading = new WrappingLabel(page);
    results_heading->setObjectName(QStringLiteral("demoHeading"));
    provenance_label = new WrappingLabel(page);
    provenance_label->setObjectName(QStringLiteral("demoSubheading"));
    provenance_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    header->add_group({ results_heading, info_button(QStringLiteral("aquagram")) }, 10);
    header->addWidget(provenance_label);
    layout->addSpacing(18);

    chart_panel = new QFrame(page);
    chart_panel->setObjectName(QStringLiteral("demoChartPanel"));
    auto *panel = new QVBoxLayout(chart_panel);
    panel->setContentsMargins(12, 12, 12, 12);

    auto *chart_header = new FlowLayout;
    chart_header->setSpacing(6);
    panel->addLayout(chart_header);
    chart_eyebrow = new WrappingLabel(chart_panel);
    chart_eyebrow->setObjectName(QStringLiteral("demoChartEyebrow"));
    chart_header->addWidget(chart_eyebrow);
    chart_header->add_stretch();
    chart_header->addWidget(build_intervals_control(chart_panel));
    zoom_pill = new QFrame(chart_panel);
    zoom_pill->setObjectName(QStringLiteral("demoZoomPill"));
    auto *pill = new QHBoxLayout(zoom_pill);
    pill->setContentsMargins(3, 3, 3, 3);
    pill->setSpacing(2);
    // The helper captures by reference because it is used only inside this method; the click
    // handler outlives it and so takes its own copy of way.
    auto zoom_button = [&](const QString &text, const QString &accessible, const QString &way) {
        auto *button = new QToolButton(zoom_pill);
        button->setObjectName(QStringLiteral("demoZoomButton"));
        button->setText(text);
        button->setAccessibleName(accessible); // the same in both languages
        connect(button, &QToolButton::clicked, this, [this, way] { change_chart_zoom(way); });
        return button;
    };
    zoom_out_button = zoom_button(
        QStringLiteral("\u2212"), QStringLiteral("Zoom out Aquagram"), QStringLiteral("out"));
    zoom_percent_label = new QLabel(QStringLiteral("100%"), zoom_pill);
    zoom_percent_label->setObjectName(QStringLiteral("demoZoomPercent"));
    zoom_percent_label->setAlignment(Qt::AlignCenter);
    zoom_in_button = zoom_button(
        QStringLiteral("+"), QStringLiteral("Zoom in Aquagram"), QStringLiteral("in"));
    pill->addWidget(zoom_out_button);
    pill->addWidget(zoom_percent_label);
    pill->addWidget(zoom_in_button);
    chart_header->addWidget(zoom_pill);

    // Holds the placeholder for good; show_analysis inserts the chart above it at index 0 and
    // hides the placeholder, and clear_chart reverses this.
    chart_area_ = new QVBoxLayout;
    chart_area_->setContentsMargins(0, 0, 0, 0);
    chart_placeholder
        = new QLabel(QStringLiteral("Your Aquagram\u00ae will appear here."), chart_panel);
    chart_placeholder->setObjectName(QStringLiteral("demoMuted"));
    chart_placeholder->setAlignment(Qt::AlignCenter);
    chart_area_->addWidget(chart_placeholder, 1);
    panel->addLayout(chart_area_, 1);

    legend_row = new LegendScrollArea(chart_panel);
    legend_row->setObjectName(QStringLiteral("demoLegendRow"));
    legend_row->setFrameShape(QFrame::NoFrame);
    // The strip follows the viewport's width, so its entries wrap into rows. Without this it would
    // keep its own width, and with the horizontal bar off the overflow could not be reached by a
    // scroll bar.
    legend_row->setWidgetResizable(true);
    legend_row->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Maximum lets the strip shrink below its size hint but not grow past it, so spare height goes
    // to the chart.
    legend_row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // The strip is part of the white chart panel in every theme.
    legend_row->setStyleSheet(QStringLiteral(
        "QScrollArea#demoLegendRow { background: transparent; }"));
    legend_row->viewport()->setAutoFillBackground(false);
    legend_strip_ = new LegendStrip;
    // A click in the legend reaches the chart and the spectra dialog alike through
    // toggle_legend_line.
    connect(legend_strip_, &LegendStrip::line_toggled, this,
        [this](int line, bool shown) { toggle_legend_line(line, shown); });
    // The scroll area takes ownership of the strip, which is why it was created without a parent.
    legend_row->setWidget(legend_strip_);
    // Stays hidden until populate_chart_legend has entries to show.
    legend_row->hide();
    panel->addWidget(legend_row);
    layout->addWidget(chart_panel, 1);
    layout->addSpacing(18);

    auto *exports = new FlowLayout;
    exports->setContentsMargins(0, 0, 0, 0);
    exports->setSpacing(10);
    layout->addLayout(exports);
    results_back_button = new QPushButton(page);
    results_back_button->setObjectName(QStringLiteral("demoSecondaryButton"));
    connect(results_back_button, &QPushButton::clicked, this, [this] { navigate_rail(2); });
    exports->addWidget(results_back_button);
    export_heading = new QLabel(page);
    export_heading->setObjectName(QStringLiteral("demoEyebrow"));
    exports->add_group({ export_heading, info_button(QStringLiteral("exports")) }, 10);
    for (const ExportFilter &format : EXPORT_FILTERS) {
        const QString extension = QString::fromLatin1(format.extension);
        auto *button = new QPushButton(page);
        button->setObjectName(QStringLiteral("demoSecondaryButton"));
        // The extension is captured by value, since the loop variable is gone when the button is
        // clicked.
        connect(
            button, &QPushButton::clicked, this, [this, extension] { export_result(extension); });
        // Keyed by extension: retranslate_results_page finds each button again under the same key,
        // and refresh_results_buttons walks the whole map.
        export_buttons[extension] = button;
        exports->addWidget(button);
    }
    exports->addWidget(build_export_status(page));
    exports->add_stretch();
    show_table_button = new QPushButton(page);
    show_table_button->setObjectName(QStringLiteral("demoSecondaryButton"));
    connect(show_table_button, &QPushButton::clicked, this, [this] { show_overall_mean_table(); });
    exports->addWidget(show_table_button);
    add_spectra_view(exports);

    // Must exist before the texts are set below, because retranslate_results_page goes on to
    // retranslate_table_dialog, which uses the pointer unchecked.
    overall_mean_dialog = new OverallMeanDialog(info_button(QStringLiteral("results")), this);
    table_dialog_ = overall_mean_dialog;

    retranslate_results_page();
    return page;
}

// Computes the result and fills the views, or shows the error page. Both ways end in
// refresh_state, so the rest of the window follows whichever outcome came about.
void DemoWindow::generate()
{
    if (!data_ || !recipe_) {
        refresh_state();
        return;
    }
    try {
        // Assigned only when the call returns; if it throws, analysis_ still holds the previous
        // result, and the handler has to reset it.
        analysis_ = generate_preview_aquagram(
            *data_, *recipe_, checked_processed_rows(), selected_group_names_);
        // The chart and table come before the intervals and the spectra, and the page is switched
        // to last, so a failure in any of these steps never brings up a half-filled results page.
        show_analysis(*analysis_);
        intervals_follow_generation(checked_processed_rows());
        show_spectra_lines(checked_processed_rows());
        set_page(RESULTS);
    } catch (const std::exception &error) {
        // No result now, so nothing of the last one stays on show (the table dialog may be open).
        analysis_.reset();
        // Also clears what show_analysis may have put up before a later step threw.
        clear_result_display();
        const QString name = source_name_text();
        // The name is fixed at the moment of failure, but the fallback text is translated inside
        // the lambda at each call.
        show_composed(error_file_label, [this, name] {
            return name.isEmpty() ? t(QStringLiteral("current_file"), QStringLiteral("Current file"))
                                  : name;
        });
        // Takes a copy of the message, as the exception is gone once the handler ends.
        show_composed(status_label, [this, message = error_message(error)] {
            return tf(QStringLiteral("generation_failed"),
                QStringLiteral("Norvessa could not generate the Aquagram\u00ae: {detail}"),
                { { QStringLiteral("detail"), failure_detail(message) } });
        });
        set_page(ERROR);
    }
    refresh_state();
}

// Builds the line under the heading: source, number of inputs, and how many of them are prepared
// groups rather than rows derived from them.
QString DemoWindow::provenance_text(const DemoAnalysis &analysis) const
{
    // Counted by name: a derived row renamed to a prepared group's name counts as original.
    QSet<QString> prepared;
    for (const PreviewProcessedRow &row : prepared_rows_)
        prepared.insert(row.name);
    int original = 0;
    // For four names of which three are in the prepared set, original ends at 3 and the processed
    // figure is 4 - 3 = 1.
    for (const QString &name : analysis.group_names)
        original += prepared.contains(name) ? 1 : 0;
    const int count = int(analysis.group_names.size());
    // One input has its own key and English text, so translations can inflect it; 0 goes with the
    // plural.
    const bool one = count == 1;
    return tf(one ? QStringLiteral("provenance_one") : QStringLiteral("provenance"),
        one ? QStringLiteral("{source}  \u00b7  SNV applied  \u00b7  {count} input \u2014 "
                             "{original} original, {processed} processed")
            : QStringLiteral("{source}  \u00b7  SNV applied  \u00b7  {count} inputs \u2014 "
                             "{original} original, {processed} processed"),
        { { QStringLiteral("source"),
              analysis.source_file_count
                  ? series_display_name(analysis.source_name, *analysis.source_file_count)
                  : analysis.source_name },
            { QStringLiteral("count"), QString::number(count) },
            { QStringLiteral("original"), QString::number(original) },
            { QStringLiteral("processed"), QString::number(count - original) } });
}

// Replaces the whole chart rather than updating it, so zoom and hidden lines do not carry over
// from the previous result. The legend, provenance and table are then filled from the same
// analysis.
void DemoWindow::show_analysis(const DemoAnalysis &analysis)
{
    // Removes the old chart first; it also empties the provenance label and shows the placeholder,
    // so it has to precede the lines that set them.
    clear_chart();
    chart_ = new DemoAquagramChart(analysis, QColor(chart_background_), font_scale_, chart_panel);
    // Overrides the chart's own larger minimum so that the legend keeps some room.
    chart_->setMinimumHeight(CHART_MIN_HEIGHT_ON_PAGE);
    chart_->set_text_lookup([this](const char *key, const QString &english) {
        return t(QString::fromLatin1(key), english);
    });
    // Catches zoom changes made on the chart itself, not only those from the pill's buttons.
    connect(chart_, &DemoAquagramChart::zoom_changed, this, [this] { update_chart_zoom_label(); });
    update_chart_zoom_label();
    chart_placeholder->hide();
    chart_area_->insertWidget(0, chart_, 1);
    // Needs chart_ to be set, as the legend reads its names and formulas from the chart's
    // analysis.
    populate_chart_legend();
    provenance_label->setText(provenance_text(analysis));
    overall_mean_dialog->show_analysis(analysis);
}

// Returns the panel to its empty state. It may be called with no chart present, and then still
// resets the legend, placeholder and labels.
void DemoWindow::clear_chart()
{
    if (chart_) {
        chart_area_->removeWidget(chart_);
        // Deleted at once and the pointer nulled, because the other methods take a non-null chart_
        // as the sign that a chart is on show.
        delete chart_;
        chart_ = nullptr;
    }
    legend_strip_->set_entries({});
    chart_placeholder->show();
    legend_row->hide();
    provenance_label->clear();
    // With chart_ now null, this puts the label back to 100%.
    update_chart_zoom_label();
}

void DemoWindow::fill_empty_table()
{
    overall_mean_dialog->show_empty();
}

// Empties every view of the result but leaves analysis_ to the caller.
void DemoWindow::clear_result_display()
{
    drop_intervals();
    clear_chart();
    fill_empty_table();
    clear_spectra_view();
}

void DemoWindow::populate_chart_legend()
{
    if (!chart_) {
        legend_strip_->set_entries({});
        return;
    }
    const DemoAnalysis &analysis = chart_->analysis();
    // A row made on the processing page carries its formula into the tool tip; a group's
    // average is known by its name.
    QHash<QString, QString> prepared;
    // Should two prepared rows share a name, the later one's formula replaces the earlier.
    for (const PreviewProcessedRow &row : prepared_rows_)
        prepared.insert(row.name, row.formula);
    std::vector<LegendEntry> entries;
    entries.reserve(size_t(analysis.group_names.size()));
    for (int line = 0; line < int(analysis.group_names.size()); ++line) {
        const QString &name = analysis.group_names[line];
        // value() yields an empty formula when none is held for this line, instead of failing.
        const QString formula = analysis.processed_formulas.value(line);
        const auto found = prepared.constFind(name);
        // Derived means that the name is unknown or its formula differs. If prepared row A has
        // formula F, a line A with F gets no tool tip, but another row renamed to A with formula G
        // shows G. This is stricter than provenance_text, which compares names only.
        const bool derived = found == prepared.cend() || *found != formula;
        // Every line starts visible, matching the newly built chart. The colour comes from the
        // line's index, as in show_spectra_lines, so a row has the same colour in both places.
        entries.push_back({ name, QColor(QLatin1String(line_color(line))), true,
            derived ? formula : QString() });
    }
    set_legend_hints();
    legend_strip_->set_hidden_icon(legend_hidden_icon());
    legend_strip_->set_entries(std::move(entries));
    // Tab reaches the legend where it stands, under the chart and before the export row.
    QWidget::setTabOrder(legend_row, legend_strip_);
    legend_row->show();
}

void DemoWindow::set_legend_hints()
{
    legend_strip_->set_hints(
        t(QStringLiteral("legend_hide"), QStringLiteral("Hide this Aquagram line")),
        t(QStringLiteral("legend_show"), QStringLiteral("Show this Aquagram line")));
}

// Keeps the chart and the spectra dialog showing the same lines; line is the index into the
// analysis's group names, which both follow.
void DemoWindow::toggle_legend_line(int line, bool visible)
{
    set_chart_line_visible(line, visible);
    set_legend_hints();
    set_spectra_line_visible(line, visible);
}

void DemoWindow::set_chart_line_visible(int line, bool visible)
{
    // Without a chart there is nothing to switch, and the call is ignored.
    if (chart_)
        chart_->set_line_visible(line, visible);
}

QIcon DemoWindow::legend_hidden_icon()
{
    // The legend sits on the chart panel, which keeps its light look in every theme, so it
    // takes the glyph drawn for light surfaces: the white one would vanish on its entries.
    return QIcon(themed_icon_path(QStringLiteral("eye_slash"), ThemeName::LIGHT));
}

void DemoWindow::refresh_legend_icons()
{
    // A theme change can arrive before the page has been built.
    if (legend_strip_)
        legend_strip_->set_hidden_icon(legend_hidden_icon());
}

void DemoWindow::change_chart_zoom(const QString &direction)
{
    if (!chart_)
        return;
    // The words are those given to zoom_button in build_results_page; another word changes no zoom
    // and only refreshes the label.
    if (direction == u"in")
        chart_->zoom_in();
    else if (direction == u"out")
        chart_->zoom_out();
    update_chart_zoom_label();
}

void DemoWindow::update_chart_zoom_label()
{
    const double zoom = chart_ ? chart_->zoom() : 1.0;
    // Rounds before the cast, which would cut the fraction off: 1.15 * 100.0 comes out just under
    // 115 in a double and would show as 114%.
    zoom_percent_label->setText(QString::number(int(std::nearbyint(zoom * 100.0))) + u'%');
}

void DemoWindow::show_overall_mean_table()
{
    // analysis_ is reset when generation fails, so the table cannot be opened from here without a
    // result.
    if (!analysis_)
        return;
    overall_mean_dialog->show();
    overall_mean_dialog->raise();
    overall_mean_dialog->activateWindow();
}

void DemoWindow::refresh_results_buttons()
{
    const bool has_result = analysis_.has_value();
    show_table_button->setEnabled(has_result);
    // Exports and the table need a result; the spectra button has its own rule in
    // refresh_spectra_button.
    for (auto &[extension, button] : export_buttons)
        button->setEnabled(has_result);
    refresh_spectra_button();
}

void DemoWindow::retranslate_table_dialog()
{
    overall_mean_dialog->set_texts(
        t(QStringLiteral("table_heading"), QStringLiteral("Overall mean result table")),
        t(QStringLiteral("table_note"),
            QStringLiteral("Overall mean of the selected processed rows")),
        { QStringLiteral("WAMACS"), t(QStringLiteral("target_nm"), QStringLiteral("Target (nm)")),
            t(QStringLiteral("measured_nm"), QStringLiteral("Measured (nm)")),
            t(QStringLiteral("overall_mean"), QStringLiteral("Overall mean")) },
        t(QStringLiteral("copy_table"), QStringLiteral("Copy table")),
        t(QStringLiteral("copy_table_done"), QStringLiteral("Copied")),
        t(QStringLiteral("close"), QStringLiteral("Close")));
}

void DemoWindow::retranslate_results_page()
{
    // A language change before the page is built has nothing to update; build_results_page calls
    // this itself once the widgets exist.
    if (!results_heading)
        return;
    results_heading->setText(
        t(QStringLiteral("results_heading"), QStringLiteral("Classic-12 Aquagram\u00ae")));
    chart_eyebrow->setText(t(
        QStringLiteral("chart_eyebrow"), QStringLiteral("AQUAGRAM \u2014 12 WAMACS COORDINATES")));
    zoom_out_button->setToolTip(t(QStringLiteral("zoom_out"), QStringLiteral("Zoom out")));
    zoom_in_button->setToolTip(t(QStringLiteral("zoom_in"), QStringLiteral("Zoom in")));
    update_chart_zoom_label();
    results_back_button->setText(t(QStringLiteral("back"), QStringLiteral("Back")));
    export_heading->setText(t(QStringLiteral("export_heading"), QStringLiteral("EXPORT")));
    for (const ExportFilter &format : EXPORT_FILTERS) {
        const QString extension = QString::fromLatin1(format.extension);
        // The extension forms both the key and the English fallback: csv gives export_csv and
        // Export CSV. The lookup assumes a button for each filter, which build_results_page
        // creates from the same list.
        export_buttons[extension]->setText(t(QStringLiteral("export_") + extension,
            QStringLiteral("Export ") + extension.toUpper()));
    }
    show_table_button->setText(
        t(QStringLiteral("show_table"), QStringLiteral("View overall mean table")));
    show_table_button->setAccessibleName(t(
        QStringLiteral("show_table_accessible"), QStringLiteral("View overall mean result table")));
    // The table dialog, the intervals control and the spectra view belong to this page's texts and
    // change language with it.
    retranslate_table_dialog();
    retranslate_intervals();
    retranslate_spectra_view();
}

} // namespace norvessa
