/*
 * Shows spectra lines in a chart at the raw, SNV or prepared stage, with optional scan spread,
 * single scans and intervals, and turns what the chart holds into CSV bytes or a picture.
 * show_lines keeps the prepared lines in prepared_ and a function for the other material in
 * source_; staged calls that function on demand and keeps its answers in cache_. A change of stage
 * or check box ends in refresh_view, which builds fresh chart data from these and then updates the
 * note and the buttons. shown_ points into cache_, so both are reset together.
 */
#include "dialogs/spectra_dialog.h"

#include "app/display_ratio.h"
#include "app/themed_icons.h"
#include "report/spectra_table.h"
#include "util/error.h"
#include "util/number_format.h"
#include "widgets/alert_label.h"
#include "widgets/flow_layout.h"
#include "widgets/legend_strip.h"
#include "widgets/segmented_control.h"
#include "widgets/word_wrap_label.h"
#include "window/window_stylesheet.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace norvessa {

namespace {

// Row of cache_ that belongs to a stage: 0 for Raw, 1 for Snv and 2 for what is left, which is
// Prepared. The row is fixed by this function, not by the order of the enum's values.
int stage_index(SpectraStage stage)
{
    return stage == SpectraStage::Raw ? 0 : stage == SpectraStage::Snv ? 1 : 2;
}

// Sentences in a row: Japanese ones end in 「。」 and take no space after it.
QString joined(const QStringList &sentences)
{
    QString text;
    for (const QString &sentence : sentences) {
        // Skipped before a space is considered, so an empty sentence leaves no double space: "A.",
        // "" and "B." give "A. B.".
        if (sentence.isEmpty())
            continue;
        if (!text.isEmpty() && !text.endsWith(u'\u3002'))
            text += u' ';
        text += sentence;
    }
    return text;
}

// A frameless area on the dialog's own background that scrolls only up and down.
QScrollArea *up_and_down_area(const QString &name, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setObjectName(name);
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    // The widget inside takes the viewport's width, so wrapped text and flowing rows break anew
    // when the dialog is resized. With the horizontal bar off, a widget that kept its own width
    // would be cut at the edge with no bar to reach the rest.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The selector keeps the transparent background to scroll areas; without it the rule would
    // reach the other widgets inside as well.
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    area->viewport()->setAutoFillBackground(false);
    return area;
}

} // namespace

// Builds the widgets once and leaves the dialog in its empty state. The handlers are lambdas that
// read the members when they run, which is why the Reset view button can be connected before the
// chart it uses is created.
SpectraDialog::SpectraDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("demoSpectraDialog"));
    setMinimumSize(720, 560);
    resize(900, 680);
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 20, 22, 18);

    heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("demoWorkflowTitle"));
    heading_row_ = new QHBoxLayout;
    heading_row_->addWidget(heading);
    heading_row_->addStretch();
    layout->addLayout(heading_row_);
    // Where the screen is short for the text (large text, a display ratio of 2) the note, the
    // controls, the chart and the legend scroll under the heading instead of squeezing the
    // chart; the buttons stay in view. With room, the area shows all and never scrolls.
    content_area_ = up_and_down_area(QStringLiteral("demoSpectraContentArea"), this);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it. Widgets made with the dialog as parent move under it when its layout takes them in.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("demoSpectraContent"));
    content->setAutoFillBackground(false);
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(layout->spacing());
    note = word_wrap_label(QStringLiteral("demoMuted"), this);
    body->addWidget(note);

    // The stage, the three boxes and Reset view wrap onto rows where large text leaves the
    // dialog too narrow for one.
    auto *controls = new FlowLayout;
    controls->setSpacing(8);
    stage_control = new SegmentedControl({ { QStringLiteral("raw"), QStringLiteral("Raw") },
                                             { QStringLiteral("snv"), QStringLiteral("SNV") },
                                             { QStringLiteral("prepared"), QStringLiteral("Prepared") } },
        this);
    stage_control->setObjectName(QStringLiteral("demoSpectraStage"));
    // Chosen before changed is connected: refresh_view reaches the chart and the buttons, which
    // are created further down.
    stage_control->set_current(QStringLiteral("prepared"), false);
    connect(stage_control, &SegmentedControl::changed, this, [this] { refresh_view(); });
    controls->addWidget(stage_control);
    spread_check = new QCheckBox(this);
    spread_check->setObjectName(QStringLiteral("demoSpreadCheck"));
    connect(spread_check, &QCheckBox::toggled, this, [this] { refresh_view(); });
    controls->addWidget(spread_check);
    scans_check = new QCheckBox(this);
    scans_check->setObjectName(QStringLiteral("demoScansCheck"));
    connect(scans_check, &QCheckBox::toggled, this, [this] { refresh_view(); });
    controls->addWidget(scans_check);
    intervals_check = new QCheckBox(this);
    intervals_check->setObjectName(QStringLiteral("demoSpectraIntervalsCheck"));
    // The view is redrawn first with the bounds prepared_ already holds; then the signal goes out.
    // A receiver that has newer bounds passes them to set_intervals, which redraws again.
    connect(intervals_check, &QCheckBox::toggled, this, [this](bool on) {
        refresh_view();
        Q_EMIT intervals_toggled(on);
    });
    controls->addWidget(intervals_check);
    controls->add_stretch();
    reset_button = new QPushButton(this);
    reset_button->setObjectName(QStringLiteral("demoSecondaryButton"));
    reset_button->setAutoDefault(false);
    connect(reset_button, &QPushButton::clicked, this, [this] { chart->reset_view(); });
    controls->addWidget(reset_button);
    body->addLayout(controls);
    message = word_wrap_label(QStringLiteral("demoWarning"), this);
    message->hide();
    body->addWidget(message);

    stack = new QStackedWidget(this);
    empty_label = new QLabel(this);
    empty_label->setObjectName(QStringLiteral("demoMuted"));
    empty_label->setAlignment(Qt::AlignCenter);
    chart = new SpectraChart(this);
    // In the dialog the chart gives way to the note, the controls and the legend, which grow with
    // the text; it keeps enough for a plot with its ticks (set_font_scale).
    chart_least_height_ = display_px(220);
    chart->setMinimumSize(display_px(400), chart_least_height_);
    stack->addWidget(empty_label);
    stack->addWidget(chart);
    body->addWidget(stack, 1);
    connect(chart, &SpectraChart::view_changed, this, [this] { refresh_buttons(); });
    legend = new LegendStrip(this);
    legend->setObjectName(QStringLiteral("demoSpectraLegend"));
    // The entries are painted light in every theme, as on the results page.
    legend->set_hidden_icon(QIcon(themed_icon_path(QStringLiteral("eye_slash"), ThemeName::LIGHT)));
    connect(legend, &LegendStrip::line_toggled, this,
        [this](int line, bool shown) { chart->set_line_visible(line, shown); });
    // Many lines: the legend scrolls within three rows, and the chart keeps its room.
    legend_area_ = up_and_down_area(QStringLiteral("demoSpectraLegendArea"), this);
    legend_area_->setWidget(legend);
    body->addWidget(legend_area_);
    // Done once the content has its layout and children; a scroll area does not show a widget
    // properly whose layout is added after this call.
    content_area_->setWidget(content);
    layout->addWidget(content_area_, 1);

    auto *buttons = new QDialogButtonBox(this);
    png_button = buttons->addButton(QStringLiteral("Export PNG"), QDialogButtonBox::ActionRole);
    csv_button = buttons->addButton(QStringLiteral("Export CSV"), QDialogButtonBox::ActionRole);
    scans_csv_button
        = buttons->addButton(QStringLiteral("Export scans CSV"), QDialogButtonBox::ActionRole);
    close_button = buttons->addButton(QDialogButtonBox::Close);
    close_button->setIcon(QIcon()); // the style's dark cross is lost on the dark themes
    for (QPushButton *button : { png_button, csv_button, scans_csv_button, close_button }) {
        button->setObjectName(QStringLiteral("demoSecondaryButton"));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then
        // press one of them, for example starting an export.
        button->setAutoDefault(false);
    }
    // The dialog writes no file itself. It only names the kind of export; csv_bytes,
    // scans_csv_bytes and export_picture supply the content, and show_saved reports the path.
    connect(png_button, &QPushButton::clicked, this, [this] { Q_EMIT export_requested("png"); });
    connect(csv_button, &QPushButton::clicked, this, [this] { Q_EMIT export_requested("csv"); });
    connect(scans_csv_button, &QPushButton::clicked, this,
        [this] { Q_EMIT export_requested("scans"); });
    connect(close_button, &QPushButton::clicked, this, &QDialog::close);
    status = new QLabel(this);
    status->setObjectName(QStringLiteral("demoMuted"));
    mark_as_alert(status);
    status->hide();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(status, 1);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);

    // The texts come first: show_empty composes the note through texts_, which has to hold a
    // lookup by then.
    set_text_lookup(english_chart_text);
    show_empty();
}

// Index 1 is the place right after the heading and before the stretch. A second widget added this
// way lands between the heading and the first one.
void SpectraDialog::add_heading_widget(QWidget *widget)
{
    heading_row_->insertWidget(1, widget);
}

// The control's key is the only record of the chosen stage. A key that does not parse counts as
// Prepared, the stage that can be drawn without calling source_.
SpectraStage SpectraDialog::stage() const
{
    return parse_spectra_stage(stage_control->current()).value_or(SpectraStage::Prepared);
}

// Does not redraw by itself: the way from the control to refresh_view is its changed signal.
void SpectraDialog::set_stage(SpectraStage stage)
{
    stage_control->set_current(spectra_stage_key(stage));
}

// Replaces everything that belonged to the earlier lines, including interval bounds set by
// set_intervals, since those live in prepared_. Bounds for the new lines therefore have to be set
// after this call, unless data brings them along.
void SpectraDialog::show_lines(SpectraChartData data, StageSource source, const QString &file)
{
    source_ = std::move(source);
    file_ = file;
    for (auto &row : cache_)
        for (auto &entry : row)
            entry.reset();
    // It points into the cache entries just reset and would dangle.
    shown_ = nullptr;
    message->hide();
    status->hide();
    prepared_ = std::move(data);
    // Whatever stage the caller's data names, this copy is the base for Prepared; refresh_view
    // writes the chosen stage into its own copy.
    prepared_.stage = SpectraStage::Prepared;
    chart->set_data(prepared_);
    stack->setCurrentWidget(chart);
    refresh_legend();
    refresh_view();
}

// Drops the source, the cached stages and the lines, so that nothing can be fetched or exported
// for lines no longer on show. The note and the buttons come last because they read prepared_ and
// the chart, which must already be empty.
void SpectraDialog::show_empty()
{
    source_ = nullptr;
    for (auto &row : cache_)
        for (auto &entry : row)
            entry.reset();
    shown_ = nullptr;
    prepared_ = {};
    message->hide();
    chart->clear();
    legend->set_entries({});
    legend_area_->hide();
    stack->setCurrentWidget(empty_label);
    refresh_note();
    refresh_buttons();
}

void SpectraDialog::set_line_visible(int line, bool visible)
{
    chart->set_line_visible(line, visible);
    // toggle flips the entry, so it is called only where the legend differs from the wanted state;
    // calling it regardless would undo a match. The range check keeps an unknown line number away
    // from is_shown.
    if (line >= 0 && line < legend->count() && legend->is_shown(line) != visible)
        legend->toggle(line);
}

// Matches results to lines by index and stores the bounds in prepared_, so they survive a change
// of stage. Null clears every line; a line beyond the result, or one marked unavailable, is
// cleared too: with three lines and two results, the third ends up without bounds.
void SpectraDialog::set_intervals(const IntervalResult *intervals)
{
    for (size_t line = 0; line < prepared_.lines.size(); ++line) {
        const bool known
            = intervals && line < intervals->lines.size() && intervals->lines[line].available;
        prepared_.lines[line].lower = known ? intervals->lines[line].lower : Vector();
        prepared_.lines[line].upper = known ? intervals->lines[line].upper : Vector();
    }
    refresh_view();
}

// The level is kept so that set_text_lookup can write the label again in another language.
void SpectraDialog::set_interval_level(double level)
{
    interval_level_ = level;
    intervals_check->setText(texts_("show_intervals", QStringLiteral("Show {level} % intervals"))
                                 .replace(QLatin1String("{level}"), interval_level_text(level)));
}

// Returns the stage's material, calling source_ only if the cache cannot answer. Slot 1 holds an
// answer with scans and serves both kinds of request; slot 0 holds one without and serves only
// requests that need none. After staged(Raw, true), staged(Raw, false) gets the same entry. The
// pointer stays valid until show_lines or show_empty resets the cache; null means there is no
// source or it threw.
const StagedSpectra *SpectraDialog::staged(SpectraStage stage, bool with_scans)
{
    auto &entries = cache_[stage_index(stage)];
    if (entries[1])
        return &*entries[1];
    if (!with_scans && entries[0])
        return &*entries[0];
    if (!source_)
        return nullptr;
    try {
        // If the source throws, the slot stays empty, so the next request tries again instead of
        // remembering the failure.
        entries[with_scans ? 1 : 0] = source_(stage, with_scans);
        return &*entries[with_scans ? 1 : 0];
    } catch (const std::exception &error) {
        // The program's own Error carries a QString to show as it is; the text of other exceptions
        // is read as UTF-8.
        const auto *own = dynamic_cast<const Error *>(&error);
        message->setText(own ? own->message() : QString::fromUtf8(error.what()));
        message->show();
        return nullptr;
    }
}

// Rebuilds the chart's data from an unchanged prepared_, so that returning to Prepared needs
// nothing undone. The chart gets its data before the note and the buttons are refreshed, because
// both read it back from there.
void SpectraDialog::refresh_view()
{
    if (prepared_.lines.empty()) {
        refresh_buttons();
        return;
    }
    const SpectraStage at = stage();
    const bool spread = spread_check->isChecked();
    const bool scans = scans_check->isChecked();
    // Hidden before staged runs, since staged shows it again if the source fails. The other order
    // would hide the new error.
    message->hide();
    // Plain prepared lines need nothing from the source, so it is not called for them. Null also
    // stands for a failed fetch, and the code below tells the two apart by the stage.
    shown_ = at != SpectraStage::Prepared || spread || scans ? staged(at, scans) : nullptr;
    SpectraChartData data = prepared_;
    data.stage = at;
    // Lines are paired by index, so an answer with another number of lines is not used at all.
    if (shown_ && shown_->values.size() == data.lines.size()) {
        const Eigen::Index n = data.wavelengths.size();
        for (size_t i = 0; i < data.lines.size(); ++i) {
            // Prepared keeps its own values. At the other stages a line whose values do not fit
            // the grid becomes NaN throughout: on 100 wavelengths, an empty vector turns into 100
            // NaN, so the line keeps the grid's length without showing prepared values under
            // another stage's name.
            if (at != SpectraStage::Prepared)
                data.lines[i].values = shown_->values[i].size() == n
                    ? shown_->values[i]
                    : Vector::Constant(n, std::numeric_limits<double>::quiet_NaN());
            data.lines[i].spread = shown_->spread[i];
            // The bounds in prepared_ belong to the prepared values and would surround the wrong
            // curve here.
            if (at != SpectraStage::Prepared)
                data.lines[i].lower = data.lines[i].upper = Vector();
        }
        // The check is needed although staged was told whether scans are wanted: a cached answer
        // with scans also serves requests without them, and its scans must then stay off the
        // chart.
        if (scans)
            for (const StagedScan &scan : shown_->scans)
                data.scans.push_back({ scan.name, scan.line, scan.values });
    } else if (at != SpectraStage::Prepared) {
        // Nothing to show at that stage (the message says why): no prepared values under its name.
        for (SpectraChartLine &line : data.lines) {
            line.values = Vector::Constant(
                data.wavelengths.size(), std::numeric_limits<double>::quiet_NaN());
            line.lower = line.upper = Vector();
        }
    }
    chart->replace_data(std::move(data));
    chart->set_spread_shown(spread);
    // At Raw and Snv the box is disabled but keeps its check, so the intervals return with the
    // Prepared stage.
    chart->set_intervals_shown(intervals_check->isChecked() && at == SpectraStage::Prepared);
    refresh_note();
    refresh_buttons();
}

void SpectraDialog::refresh_note()
{
    // The note names the stage the lines are shown at.
    const SpectraStage at = stage();
    QStringList sentences {
        at == SpectraStage::Raw
            ? texts_("spectra_note_raw",
                  QStringLiteral("Each plotted line from the absorbance as read, before SNV, over "
                                 "the whole wavelength grid. Dashed lines mark the 12 Classic "
                                 "WAMACS coordinates; the shaded band is the SNV range."))
            : at == SpectraStage::Snv
            ? texts_("spectra_note_snv",
                  QStringLiteral("Each plotted line after SNV alone, before the standardisation "
                                 "across the file, over the whole wavelength grid. Dashed lines "
                                 "mark the 12 Classic WAMACS coordinates; the shaded band is the "
                                 "SNV range."))
            : texts_("spectra_note",
                  QStringLiteral("Each plotted line after the recipe, over the whole wavelength "
                                 "grid. Dashed lines mark the 12 Classic WAMACS coordinates; the "
                                 "shaded band is the SNV range.")),
        texts_("spectra_chart_tooltip",
            QStringLiteral("Use the mouse wheel to zoom the wavelength axis. Drag to pan.")),
    };
    if (spread_check->isChecked() && !prepared_.lines.empty()) {
        bool any = false;
        // A line has a band if its spread holds one number per value. This looks at the chart's
        // data rather than prepared_, because refresh_view puts the spread only there.
        for (const SpectraChartLine &line : chart->data().lines)
            any = any || line.spread.size() == line.values.size();
        sentences << (any ? texts_("spectra_spread_divisor",
                                QStringLiteral("The band is ±1 SD of the group's scans (divisor n − 1)."))
                          : texts_("spectra_spread_groups_only",
                                QStringLiteral("Spread is shown for prepared groups of two or more scans.")));
    }
    // The scans left out are the same at every stage of an SNV recipe: at Prepared, before
    // anything else is worked out, the raw means (quick) tell them, once the dialog is on show.
    const StagedSpectra *told = shown_;
    // While hidden, the dialog does not fetch for the note; showEvent composes it again once
    // isVisible holds. The answer is cached, so later notes at Prepared reuse it.
    if (!told && isVisible() && !prepared_.lines.empty())
        told = staged(SpectraStage::Raw, false);
    if (told && !told->left_out.empty()) {
        QStringList names;
        for (const LeftOutScan &scan : told->left_out)
            names << (scan.missing_values
                    ? texts_("spectra_left_out_missing", QStringLiteral("{scan} (values missing in the SNV range)"))
                    : texts_("spectra_left_out_flat", QStringLiteral("{scan} (no variation in the SNV range)")))
                         .replace(QLatin1String("{scan}"), scan.name);
        // The sentence's own ending decides the separator between names, so the list follows the
        // language of the text found, even where a lookup falls back to English.
        const bool japanese = texts_("spectra_left_out", QStringLiteral("Left out: {scans}."))
                                  .endsWith(u'\u3002');
        sentences << texts_("spectra_left_out", QStringLiteral("Left out: {scans}."))
                         .replace(QLatin1String("{scans}"),
                             names.join(japanese ? QStringLiteral("、") : QStringLiteral(", ")));
    }
    note->setText(joined(sentences));
}

// Catches up on what waits for the dialog to be visible: the left-out scans in the note, and the
// legend's height, which depends on real widths.
void SpectraDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    refresh_note();
    fit_legend();
}

void SpectraDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fit_legend();
}

// Sets the chart's least height first and the legend's height second, as the second step measures
// a layout that includes the first. It runs again when entries, text scale or dialog size change.
void SpectraDialog::fit_legend()
{
    // Before the first layout the viewport may have no width; at least 1 goes to the row
    // calculation.
    const int width = std::max(1, legend_area_->viewport()->width());
    if (!legend->count()) {
        legend_area_->setFixedHeight(0);
        return;
    }
    // The plot keeps its least height whatever the coordinate labels and ticks around it take
    // at this text size; where the dialog has no room for that, its content scrolls.
    if (chart->height() > 0) {
        // What the chart spends above and below its plot. A chart 300 high with a plot of 180.4
        // gives 300 - 180 = 120; rounding the plot down rounds this part up.
        const int around = chart->height() - int(std::floor(chart->plot_rect().height()));
        const int least = std::max(chart_least_height_, around + display_px(PLOT_LEAST_HEIGHT));
        if (chart->minimumHeight() != least)
            chart->setMinimumHeight(least);
    }
    // Three rows, or fewer (down to one) where the dialog is too short for three beside the
    // chart's least height: the rest scrolls.
    QWidget *content = content_area_->widget();
    // Height the dialog needs without the legend: the part outside the scroll area, plus the
    // content's least height, less the legend's present share. With a dialog of 560, an area of
    // 480, a content minimum of 470 and a legend of 60, that is 80 + 470 - 60 = 490. Three rows
    // taking 72 would make 562, so two are tried.
    const int others = height() - content_area_->height()
        + content->layout()->minimumHeightForWidth(content_area_->viewport()->width())
        - legend_area_->height();
    int rows = 3;
    while (rows > 1 && others + legend->rows_height(width, rows) > height())
        --rows;
    legend_area_->setFixedHeight(legend->rows_height(width, rows));
}

// Derives every state anew from the lines, the stage and the chart. Scans can be exported only if
// the chart really holds some, as a checked box may have met a failed fetch; Reset view needs a
// view other than the full one.
void SpectraDialog::refresh_buttons()
{
    const bool lines = has_lines();
    png_button->setEnabled(lines);
    csv_button->setEnabled(lines);
    spread_check->setEnabled(lines);
    scans_check->setEnabled(lines);
    intervals_check->setEnabled(lines && stage() == SpectraStage::Prepared);
    stage_control->setEnabled(lines);
    scans_csv_button->setEnabled(lines && scans_check->isChecked() && !chart->data().scans.empty());
    reset_button->setEnabled(lines && !(chart->view() == chart->full_view()));
}

// Entries follow the order of prepared_.lines, so an entry's index is also the chart's line number
// in line_toggled. Each one starts as shown.
void SpectraDialog::refresh_legend()
{
    std::vector<LegendEntry> entries;
    for (const SpectraChartLine &line : prepared_.lines)
        entries.push_back({ line.name, line.color, true, QString() });
    legend->set_entries(std::move(entries));
    legend_area_->setVisible(!prepared_.lines.empty());
    fit_legend();
}

// Takes values and spread from the chart, so the file matches the stage on screen. Intervals are
// passed on only at Prepared, as they do not describe the other stages; spread is passed only
// while it is shown.
QByteArray SpectraDialog::csv_bytes(const IntervalResult *intervals) const
{
    const SpectraChartData &shown = chart->data();
    std::vector<PreviewProcessedRow> lines;
    std::vector<Vector> spread;
    lines.reserve(shown.lines.size());
    for (const SpectraChartLine &line : shown.lines) {
        lines.push_back({ line.name, line.values, {}, {}, {} });
        spread.push_back(chart->spread_shown() ? line.spread : Vector());
    }
    return spectra_csv_bytes(shown.wavelengths, lines,
        shown.stage == SpectraStage::Prepared ? intervals : nullptr, shown.stage,
        chart->spread_shown() ? &spread : nullptr);
}

QByteArray SpectraDialog::scans_csv_bytes() const
{
    const SpectraChartData &shown = chart->data();
    std::vector<StagedScan> scans;
    scans.reserve(shown.scans.size());
    for (const SpectraChartScan &scan : shown.scans)
        scans.push_back({ scan.name, scan.line, scan.values });
    return spectra_scans_csv_bytes(shown.wavelengths, scans);
}

// Leaves out a missing file name or SNV range together with its separator; with neither, the text
// is empty.
QString SpectraDialog::caption() const
{
    QStringList parts;
    if (!file_.isEmpty())
        parts << file_;
    if (const auto &span = chart->data().snv_span)
        parts << texts_("spectra_caption_snv", QStringLiteral("SNV range {low}–{high} nm"))
                     .replace(QLatin1String("{low}"), format_general(span->first, 6))
                     .replace(QLatin1String("{high}"), format_general(span->second, 6));
    return parts.join(QStringLiteral("  \u00b7  "));
}

QImage SpectraDialog::export_picture(qreal ratio) const
{
    // The chart as it stands, then the legend in its current state and a line naming the file
    // and the SNV range, on the chart's white.
    const QImage upper = chart->picture(ratio);
    const int width = chart->width();
    const int legend_height = legend->count() ? legend->layout_at(width).height : 0;
    // The caption in the legend's font, which follows the text scale as the chart's texts do.
    QFont font = legend->font();
    const QFontMetricsF metrics(font);
    const int caption_height = int(std::ceil(metrics.height() + 12));
    // The image is sized in device pixels and painted in logical ones. A chart of 700 by 400, a
    // legend of 40 and a caption of 28 make 700 by 468, which at a ratio of 2 is 1400 by 936
    // pixels.
    QImage image(QSize(width, chart->height() + legend_height + caption_height) * ratio,
        QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(QPointF(0, 0), upper);
    if (legend_height)
        legend->paint_all(painter, QPoint(0, chart->height()), width);
    painter.setFont(font);
    painter.setPen(QColor(0x5a, 0x66, 0x75));
    painter.drawText(QRectF(12, chart->height() + legend_height, width - 24, caption_height),
        Qt::AlignLeft | Qt::AlignVCenter, caption());
    return image;
}

// Keeps the whole path so that the message can be composed again when the language changes.
void SpectraDialog::show_saved(const QString &path)
{
    saved_path_ = path;
    compose_saved();
    announce_alert(status);
}

void SpectraDialog::compose_saved()
{
    const QString text = texts_("export_saved", QStringLiteral("Saved {file}"))
                             .replace(QLatin1String("{file}"), QFileInfo(saved_path_).fileName());
    status->setText(text);
    // The name carries the status to screen readers; the alert has them read it out.
    status->setAccessibleName(text);
}

void SpectraDialog::set_theme(ThemeName theme)
{
    // The table dialog's look, under this dialog's own name.
    QString sheet = table_dialog_stylesheet(theme);
    sheet.replace(QStringLiteral("demoOverallMeanDialog"), QStringLiteral("demoSpectraDialog"));
    // The application sheet gives every widget the base text colour, which is not the dialog's.
    const char *text = theme == ThemeName::LIGHT ? "#1e1e1e"
        : theme == ThemeName::AQUA               ? "#ffffff"
                                                 : "#f4f7fb";
    // Disabled controls fade as they do elsewhere.
    const char *faded = theme == ThemeName::LIGHT ? "#9aa3ad"
        : theme == ThemeName::AQUA               ? "#8fb3c9"
                                                 : "#6b7685";
    // arg works on this added piece alone, before it is appended, so percent signs in the table
    // sheet are left as they are.
    sheet += QStringLiteral("QDialog#demoSpectraDialog QCheckBox { color: %1; }\n"
                            "QDialog#demoSpectraDialog QCheckBox:disabled { color: %2; }\n"
                            "QDialog#demoSpectraDialog QPushButton:disabled { color: %2; }\n")
                 .arg(QLatin1String(text), QLatin1String(faded));
    setStyleSheet(sheet);
}

// Reads the scale back from the chart after setting it, so legend, plot and dialog all follow the
// value the chart reports.
void SpectraDialog::set_font_scale(int percent)
{
    chart->set_font_scale(percent);
    // The legend's entries as large as the results page's legend at this text scale (the
    // window sheet sizes that one); the family still follows the dialog's.
    QFont legend_font;
    legend_font.setPixelSize(display_px(12 * chart->font_scale() / 100));
    legend->setFont(legend_font);
    // The plot keeps some room between its margins, which grow with the text.
    const double grown = std::max(1.0, chart->font_scale() / 100.0);
    // The floor of 220 holds until 160 times the scale passes it: 125 percent gives 200 and stays
    // at 220, 150 percent gives 240. fit_legend may raise the chart's minimum further.
    chart_least_height_ = display_px(int(std::max(220.0, 160 * grown)));
    chart->setMinimumSize(display_px(400), chart_least_height_);
    fit_legend();
    // The dialog grows with the text, up to the screen it is on.
    const double s = std::max(1.0, chart->font_scale() / 100.0);
    // At 150 percent this is 1080 by 840; scales below 100 keep 720 by 560.
    QSize wanted = QSize(720, 560) * s;
    if (const QScreen *on = screen())
        wanted = wanted.boundedTo(on->availableSize());
    setMinimumSize(wanted);
    // Only ever enlarges: returning to a smaller text lowers the minimum but leaves the dialog at
    // its present size.
    resize(size().expandedTo(wanted));
}

// Sets every text again, so it serves both the first fill and a change of language. A null lookup
// falls back to the English texts, which keeps texts_ callable for the other methods.
void SpectraDialog::set_text_lookup(ChartTextLookup texts)
{
    texts_ = texts ? std::move(texts) : ChartTextLookup(english_chart_text);
    const QString title = texts_("spectra_heading", QStringLiteral("Prepared spectra"));
    setWindowTitle(title);
    heading->setText(title);
    empty_label->setText(
        texts_("spectra_empty", QStringLiteral("Generate an Aquagram\u00ae to see its prepared spectra.")));
    stage_control->set_option_text(QStringLiteral("raw"), texts_("spectra_stage_raw", QStringLiteral("Raw")));
    stage_control->set_option_text(QStringLiteral("snv"), texts_("spectra_stage_snv", QStringLiteral("SNV")));
    stage_control->set_option_text(
        QStringLiteral("prepared"), texts_("spectra_stage_prepared", QStringLiteral("Prepared")));
    stage_control->setAccessibleName(texts_("spectra_stage", QStringLiteral("Spectra stage")));
    spread_check->setText(texts_("show_spread", QStringLiteral("Show spread of scans")));
    scans_check->setText(texts_("show_scans", QStringLiteral("Show scans")));
    set_interval_level(interval_level_);
    reset_button->setText(texts_("reset_view", QStringLiteral("Reset view")));
    png_button->setText(texts_("export_png", QStringLiteral("Export PNG")));
    csv_button->setText(texts_("export_csv", QStringLiteral("Export CSV")));
    scans_csv_button->setText(texts_("export_scans_csv", QStringLiteral("Export scans CSV")));
    close_button->setText(texts_("close", QStringLiteral("Close")));
    legend->set_hints(texts_("spectra_legend_hide", QStringLiteral("Hide this line")),
        texts_("spectra_legend_show", QStringLiteral("Show this line")));
    legend->setAccessibleName(texts_("spectra_legend", QStringLiteral("Spectra legend")));
    chart->set_text_lookup(texts_);
    refresh_note();
    if (!saved_path_.isEmpty())
        compose_saved(); // in the new language, not announced again
}

} // namespace norvessa
