// The results page: the chart with its zoom and legend, where the lines came from, and the row of
// export, table and spectra buttons.
#include "window/pages/results_page.h"

#include "app/themed_icons.h"
#include "app/display_ratio.h"
#include "chart/aquagram_chart.h"
#include "report/palette.h"
#include "widgets/alert_label.h"
#include "widgets/flow_layout.h"
#include "widgets/legend_strip.h"
#include "widgets/word_wrap_label.h"

#include <QAccessible>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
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
// give way down to this height, at the usual text size. Larger text makes it taller, for its
// larger labels, and the page scrolls.
constexpr int CHART_MIN_HEIGHT_ON_PAGE = 320;

int chart_min_height(int font_scale)
{
    // Half the growth of the text: the labels stack up and down more than they widen.
    return display_px(CHART_MIN_HEIGHT_ON_PAGE * (100 + std::max(0, font_scale - 100) / 2) / 100);
}

// Nor may it be wider than the page at large text: the page never scrolls sideways, so a wider
// chart would be cut at the page's edge, labels and all. Its labels take the room they find.
constexpr int CHART_MIN_WIDTH_ON_PAGE = 280;

// The legend strip: as tall as its wrapped rows need, up to a few rows, and down to one row
// when the window is short; the rest scrolls within the strip.
class LegendScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override
    {
        return QSize(QScrollArea::sizeHint().width(), wanted_height(LEGEND_VISIBLE_ROWS));
    }
    QSize minimumSizeHint() const override { return QSize(0, wanted_height(1)); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        const int wanted = wanted_height(LEGEND_VISIBLE_ROWS);
        if (wanted != last_wanted_) {
            last_wanted_ = wanted;
            updateGeometry();
        }
    }

private:
    int wanted_height(int rows) const
    {
        const auto *strip = static_cast<const LegendStrip *>(widget());
        return strip ? strip->rows_height(std::max(1, viewport()->width()), rows) : 0;
    }

    int last_wanted_ = -1;
};

} // namespace

ResultsPage::ResultsPage(PageHost &host, QWidget *parent)
    : Page(host, parent)
{
    build();
}

int ResultsPage::heightForWidth(int width) const
{
    return layout() ? layout()->totalMinimumHeightForWidth(width) : Page::heightForWidth(width);
}

void ResultsPage::build()
{
    QVBoxLayout *layout = page_layout();
    setLayout(layout);

    // The heading, chart header and export rows wrap when large text leaves the page narrow.
    auto *header = new FlowLayout;
    header->setSpacing(10);
    layout->addLayout(header);
    ui_.results_heading = word_wrap_label(QStringLiteral("demoHeading"), this);
    ui_.provenance_label = word_wrap_label(QStringLiteral("demoSubheading"), this);
    ui_.provenance_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    header->add_group({ ui_.results_heading, host().info_button(QStringLiteral("aquagram")) }, 10);
    header->addWidget(ui_.provenance_label);
    layout->addSpacing(18);

    layout->addWidget(build_chart_panel(), 1);
    layout->addSpacing(18);

    build_export_row(layout);
    retranslate();
}

QWidget *ResultsPage::build_chart_panel()
{
    ui_.chart_panel = new QFrame(this);
    ui_.chart_panel->setObjectName(QStringLiteral("demoChartPanel"));
    auto *panel = new QVBoxLayout(ui_.chart_panel);
    panel->setContentsMargins(12, 12, 12, 12);

    auto *chart_header = new FlowLayout;
    chart_header->setSpacing(6);
    panel->addLayout(chart_header);
    ui_.chart_eyebrow = word_wrap_label(QStringLiteral("demoChartEyebrow"), ui_.chart_panel);
    chart_header->addWidget(ui_.chart_eyebrow);
    chart_header->add_stretch();
    chart_header->addWidget(build_intervals_control());
    ui_.zoom_pill = new QFrame(ui_.chart_panel);
    ui_.zoom_pill->setObjectName(QStringLiteral("demoZoomPill"));
    auto *pill = new QHBoxLayout(ui_.zoom_pill);
    pill->setContentsMargins(3, 3, 3, 3);
    pill->setSpacing(2);
    auto zoom_button = [&](const QString &text, const QString &accessible, const QString &way) {
        auto *button = new QToolButton(ui_.zoom_pill);
        button->setObjectName(QStringLiteral("demoZoomButton"));
        button->setText(text);
        button->setAccessibleName(accessible); // the same in both languages
        connect(button, &QToolButton::clicked, this, [this, way] { change_zoom(way); });
        return button;
    };
    ui_.zoom_out_button = zoom_button(
        QStringLiteral("\u2212"), QStringLiteral("Zoom out Aquagram"), QStringLiteral("out"));
    ui_.zoom_percent_label = new QLabel(QStringLiteral("100%"), ui_.zoom_pill);
    ui_.zoom_percent_label->setObjectName(QStringLiteral("demoZoomPercent"));
    ui_.zoom_percent_label->setAlignment(Qt::AlignCenter);
    ui_.zoom_in_button = zoom_button(
        QStringLiteral("+"), QStringLiteral("Zoom in Aquagram"), QStringLiteral("in"));
    pill->addWidget(ui_.zoom_out_button);
    pill->addWidget(ui_.zoom_percent_label);
    pill->addWidget(ui_.zoom_in_button);
    chart_header->addWidget(ui_.zoom_pill);

    chart_area_ = new QVBoxLayout;
    chart_area_->setContentsMargins(0, 0, 0, 0);
    ui_.chart_placeholder
        = new QLabel(QStringLiteral("Your Aquagram\u00ae will appear here."), ui_.chart_panel);
    ui_.chart_placeholder->setObjectName(QStringLiteral("demoMuted"));
    ui_.chart_placeholder->setAlignment(Qt::AlignCenter);
    chart_area_->addWidget(ui_.chart_placeholder, 1);
    panel->addLayout(chart_area_, 1);

    ui_.legend_row = new LegendScrollArea(ui_.chart_panel);
    ui_.legend_row->setObjectName(QStringLiteral("demoLegendRow"));
    ui_.legend_row->setFrameShape(QFrame::NoFrame);
    // The strip inside takes the keyboard; the area around it is no Tab stop of its own.
    ui_.legend_row->setFocusPolicy(Qt::NoFocus);
    ui_.legend_row->setWidgetResizable(true);
    ui_.legend_row->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui_.legend_row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // The strip is part of the white chart panel in every theme.
    ui_.legend_row->setStyleSheet(
        QStringLiteral("QScrollArea#demoLegendRow { background: transparent; }"));
    ui_.legend_row->viewport()->setAutoFillBackground(false);
    ui_.legend_strip = new LegendStrip;
    connect(ui_.legend_strip, &LegendStrip::line_toggled, this, [this](int line, bool shown) {
        if (ui_.chart)
            ui_.chart->set_line_visible(line, shown);
        set_legend_hints();
        Q_EMIT line_visibility_changed(line, shown);
    });
    ui_.legend_row->setWidget(ui_.legend_strip);
    ui_.legend_row->hide();
    panel->addWidget(ui_.legend_row);
    return ui_.chart_panel;
}

QWidget *ResultsPage::build_intervals_control()
{
    auto *box = new QWidget(ui_.chart_panel);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    ui_.show_intervals_box = new QCheckBox(box);
    ui_.show_intervals_box->setObjectName(QStringLiteral("demoIntervalsCheck"));
    connect(ui_.show_intervals_box, &QCheckBox::toggled, this, &ResultsPage::intervals_toggled);
    row->addWidget(ui_.show_intervals_box);
    row->addWidget(host().info_button(QStringLiteral("intervals")));
    return box;
}

void ResultsPage::build_export_row(QVBoxLayout *layout)
{
    auto *exports = new FlowLayout;
    exports->setContentsMargins(0, 0, 0, 0);
    exports->setSpacing(10);
    layout->addLayout(exports);
    ui_.results_back_button = page_button(QStringLiteral("demoSecondaryButton"), this);
    connect(ui_.results_back_button, &QPushButton::clicked, this, &ResultsPage::back_requested);
    exports->addWidget(ui_.results_back_button);
    ui_.export_heading = page_label(QStringLiteral("demoEyebrow"), this);
    exports->add_group({ ui_.export_heading, host().info_button(QStringLiteral("exports")) }, 10);
    for (const ExportFilter &format : EXPORT_FILTERS) {
        const QString extension = QString::fromLatin1(format.extension);
        QPushButton *button = page_button(QStringLiteral("demoSecondaryButton"), this);
        connect(button, &QPushButton::clicked, this,
            [this, extension] { Q_EMIT export_requested(extension); });
        ui_.export_buttons[extension] = button;
        exports->addWidget(button);
    }
    ui_.export_status_label = page_label(QStringLiteral("demoMuted"), this);
    mark_as_alert(ui_.export_status_label);
    ui_.export_status_label->hide();
    export_status_timer_ = new QTimer(ui_.export_status_label);
    export_status_timer_->setSingleShot(true);
    export_status_timer_->setInterval(EXPORT_STATUS_MS);
    connect(export_status_timer_, &QTimer::timeout, ui_.export_status_label, [this] {
        saved_file_.clear();
        ui_.export_status_label->hide();
        ui_.export_status_label->clear();
        ui_.export_status_label->setAccessibleName(QString());
    });
    exports->addWidget(ui_.export_status_label);
    exports->add_stretch();
    ui_.show_table_button = page_button(QStringLiteral("demoSecondaryButton"), this);
    connect(ui_.show_table_button, &QPushButton::clicked, this, &ResultsPage::table_requested);
    exports->addWidget(ui_.show_table_button);
    ui_.view_spectra_button = page_button(QStringLiteral("demoSecondaryButton"), this);
    connect(ui_.view_spectra_button, &QPushButton::clicked, this, &ResultsPage::spectra_requested);
    exports->addWidget(ui_.view_spectra_button);
}

void ResultsPage::retranslate()
{
    ui_.results_heading->setText(
        t(QStringLiteral("results_heading"), QStringLiteral("Classic-12 Aquagram\u00ae")));
    ui_.chart_eyebrow->setText(t(
        QStringLiteral("chart_eyebrow"), QStringLiteral("AQUAGRAM \u2014 12 WAMACS COORDINATES")));
    ui_.zoom_out_button->setToolTip(t(QStringLiteral("zoom_out"), QStringLiteral("Zoom out")));
    ui_.zoom_in_button->setToolTip(t(QStringLiteral("zoom_in"), QStringLiteral("Zoom in")));
    update_zoom_label();
    ui_.results_back_button->setText(t(QStringLiteral("back"), QStringLiteral("Back")));
    ui_.export_heading->setText(t(QStringLiteral("export_heading"), QStringLiteral("EXPORT")));
    for (const ExportFilter &format : EXPORT_FILTERS) {
        const QString extension = QString::fromLatin1(format.extension);
        ui_.export_buttons[extension]->setText(t(QStringLiteral("export_") + extension,
            QStringLiteral("Export ") + extension.toUpper()));
    }
    ui_.show_table_button->setText(
        t(QStringLiteral("show_table"), QStringLiteral("View overall mean table")));
    ui_.show_table_button->setAccessibleName(t(
        QStringLiteral("show_table_accessible"), QStringLiteral("View overall mean result table")));
    ui_.view_spectra_button->setText(
        t(QStringLiteral("view_spectra"), QStringLiteral("View spectra")));
    ui_.view_spectra_button->setAccessibleName(
        t(QStringLiteral("view_spectra_accessible"), QStringLiteral("View prepared spectra")));
    set_legend_hints();
    if (!saved_file_.isEmpty())
        set_export_saved_text();
}

void ResultsPage::set_export_saved_text()
{
    const QString text = tf(QStringLiteral("export_saved"), QStringLiteral("Saved {file}"),
        { { QStringLiteral("file"), saved_file_ } });
    ui_.export_status_label->setText(text);
    // The name carries the status to screen readers; the alert has them read it out.
    ui_.export_status_label->setAccessibleName(text);
}

void ResultsPage::restyle(ThemeName, int font_scale)
{
    font_scale_ = font_scale;
    if (ui_.chart) {
        ui_.chart->set_font_scale(font_scale_);
        ui_.chart->setMinimumHeight(chart_min_height(font_scale_));
    }
    // The legend sits on the chart panel, which keeps its light look in every theme, so it
    // takes the glyph drawn for light surfaces: the white one would vanish on its entries.
    ui_.legend_strip->set_hidden_icon(
        QIcon(themed_icon_path(QStringLiteral("eye_slash"), ThemeName::LIGHT)));
}

// ---- Chart and legend ----

void ResultsPage::show_result(const DemoAnalysis &analysis,
    const std::vector<PreviewProcessedRow> &prepared, const QString &provenance)
{
    clear_result();
    ui_.chart
        = new DemoAquagramChart(analysis, QColor(chart_background_), font_scale_, ui_.chart_panel);
    ui_.chart->setMinimumHeight(chart_min_height(font_scale_));
    ui_.chart->setMinimumWidth(display_px(CHART_MIN_WIDTH_ON_PAGE));
    ui_.chart->set_text_lookup([this](const char *key, const QString &english) {
        return t(QString::fromLatin1(key), english);
    });
    connect(ui_.chart, &DemoAquagramChart::zoom_changed, this, [this] { update_zoom_label(); });
    update_zoom_label();
    ui_.chart_placeholder->hide();
    chart_area_->insertWidget(0, ui_.chart, 1);
    populate_legend(prepared);
    ui_.provenance_label->setText(provenance);
}

void ResultsPage::show_provenance(const QString &provenance)
{
    ui_.provenance_label->setText(provenance);
}

void ResultsPage::clear_result()
{
    if (ui_.chart) {
        chart_area_->removeWidget(ui_.chart);
        delete ui_.chart;
        ui_.chart = nullptr;
    }
    ui_.legend_strip->set_entries({});
    ui_.chart_placeholder->show();
    ui_.legend_row->hide();
    ui_.provenance_label->clear();
    update_zoom_label();
}

void ResultsPage::show_intervals(std::shared_ptr<const IntervalResult> intervals)
{
    if (ui_.chart)
        ui_.chart->set_intervals(std::move(intervals));
}

bool ResultsPage::intervals_checked() const
{
    return ui_.show_intervals_box->isChecked();
}

void ResultsPage::set_intervals_label(const QString &text)
{
    ui_.show_intervals_box->setText(text);
}

void ResultsPage::intervals_failed(const QString &why)
{
    // The result stays as it is; the box goes back to off and says why in its tool tip.
    const QSignalBlocker quiet(ui_.show_intervals_box);
    ui_.show_intervals_box->setChecked(false);
    ui_.show_intervals_box->setToolTip(why);
}

void ResultsPage::populate_legend(const std::vector<PreviewProcessedRow> &prepared_rows)
{
    const DemoAnalysis &analysis = ui_.chart->analysis();
    // A row made on the processing page carries its formula into the tool tip; a group's
    // average is known by its name.
    QHash<QString, QString> prepared;
    for (const PreviewProcessedRow &row : prepared_rows)
        prepared.insert(row.name, row.formula());
    std::vector<LegendEntry> entries;
    entries.reserve(size_t(analysis.group_names.size()));
    for (int line = 0; line < int(analysis.group_names.size()); ++line) {
        const QString &name = analysis.group_names[line];
        const QString formula = analysis.processed_formula(line);
        const auto found = prepared.constFind(name);
        const bool derived = found == prepared.cend() || *found != formula;
        entries.push_back(
            { name, QColor(QLatin1String(line_color(line))), true, derived ? formula : QString() });
    }
    set_legend_hints();
    ui_.legend_strip->set_hidden_icon(
        QIcon(themed_icon_path(QStringLiteral("eye_slash"), ThemeName::LIGHT)));
    ui_.legend_strip->set_entries(std::move(entries));
    // Tab reaches the legend where it stands, under the chart and before the export row.
    QWidget::setTabOrder(ui_.legend_row, ui_.legend_strip);
    ui_.legend_row->show();
}

void ResultsPage::set_legend_hints()
{
    ui_.legend_strip->setAccessibleName(
        t(QStringLiteral("legend_accessible"), QStringLiteral("Aquagram legend")));
    ui_.legend_strip->set_hints(
        t(QStringLiteral("legend_hide"), QStringLiteral("Hide this Aquagram line")),
        t(QStringLiteral("legend_show"), QStringLiteral("Show this Aquagram line")));
}

std::vector<bool> ResultsPage::lines_shown() const
{
    std::vector<bool> shown;
    for (int line = 0; line < ui_.legend_strip->count(); ++line)
        shown.push_back(ui_.legend_strip->is_shown(line));
    return shown;
}

void ResultsPage::change_zoom(const QString &direction)
{
    if (!ui_.chart)
        return;
    if (direction == u"in")
        ui_.chart->zoom_in();
    else if (direction == u"out")
        ui_.chart->zoom_out();
    update_zoom_label();
}

void ResultsPage::update_zoom_label()
{
    const double zoom = ui_.chart ? ui_.chart->zoom() : 1.0;
    ui_.zoom_percent_label->setText(QString::number(int(std::nearbyint(zoom * 100.0))) + u'%');
}

// ---- Buttons ----

void ResultsPage::refresh(bool has_result, bool has_spectra)
{
    ui_.show_table_button->setEnabled(has_result);
    for (auto &[extension, button] : ui_.export_buttons)
        button->setEnabled(has_result);
    ui_.view_spectra_button->setEnabled(has_result && has_spectra);
}

void ResultsPage::show_export_saved(const QString &file_name)
{
    saved_file_ = file_name;
    set_export_saved_text();
    export_status_timer_->start();
    announce_alert(ui_.export_status_label);
}

// ---- The chart's picture ----

QRect ResultsPage::chart_image_rect() const
{
    if (!ui_.chart)
        return QRect();
    QRect rect(ui_.chart->mapTo(ui_.chart_panel, QPoint(0, 0)), ui_.chart->size());
    if (!ui_.legend_row->isHidden())
        rect = rect.united(
            QRect(ui_.legend_row->mapTo(ui_.chart_panel, QPoint(0, 0)), ui_.legend_row->size()));
    return rect;
}

QImage ResultsPage::chart_picture() const
{
    const QRect rect = chart_image_rect();
    if (rect.isEmpty())
        return QImage();
    // The panel as it shows, at the screen's pixel density: its background and the chart at
    // its size, zoom and pan. The strip on screen may scroll; the picture holds every row of
    // the legend, each entry as it stands, laid out as the strip lays it out.
    QRect upper = rect;
    int legend_x = 0;
    int legend_height = 0;
    if (!ui_.legend_row->isHidden()) {
        const QPoint row = ui_.legend_row->mapTo(ui_.chart_panel, QPoint(0, 0));
        upper.setBottom(row.y() - 1);
        legend_x = ui_.legend_strip->mapTo(ui_.chart_panel, QPoint(0, 0)).x() - rect.left();
        legend_height = ui_.legend_strip->layout_at(ui_.legend_strip->width()).height;
    }
    const QPixmap chart_part = ui_.chart_panel->grab(upper);
    if (chart_part.isNull())
        return QImage();
    const qreal ratio = chart_part.devicePixelRatio();
    QImage picture((QSizeF(rect.width(), upper.height() + legend_height) * ratio).toSize(),
        QImage::Format_RGB32);
    if (picture.isNull())
        return QImage();
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::white); // the chart panel is white in every theme
    {
        QPainter painter(&picture);
        painter.drawPixmap(QPoint(0, 0), chart_part);
        if (legend_height > 0)
            ui_.legend_strip->paint_all(
                painter, QPoint(legend_x, upper.height()), ui_.legend_strip->width());
    }
    return picture;
}

} // namespace norvessa
