#include "dialogs/spectra_dialog.h"

#include "util/error.h"
#include "window/window_stylesheet.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QIcon>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace norvessa {

SpectraDialog::SpectraDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("demoSpectraDialog"));
    setMinimumSize(720, 560);
    resize(900, 640);
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 20, 22, 18);

    heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("demoWorkflowTitle"));
    layout->addWidget(heading);
    note = new QLabel(this);
    note->setObjectName(QStringLiteral("demoMuted"));
    note->setWordWrap(true);
    layout->addWidget(note);

    auto *controls = new QHBoxLayout;
    spread_check = new QCheckBox(this);
    spread_check->setObjectName(QStringLiteral("demoSpreadCheck"));
    connect(spread_check, &QCheckBox::toggled, this, [this](bool on) { show_spread(on); });
    controls->addWidget(spread_check);
    intervals_check = new QCheckBox(this);
    intervals_check->setObjectName(QStringLiteral("demoSpectraIntervalsCheck"));
    connect(intervals_check, &QCheckBox::toggled, this, [this](bool on) {
        chart->set_intervals_shown(on);
        Q_EMIT intervals_toggled(on);
    });
    controls->addWidget(intervals_check);
    controls->addStretch();
    reset_button = new QPushButton(this);
    reset_button->setObjectName(QStringLiteral("demoSecondaryButton"));
    reset_button->setAutoDefault(false);
    connect(reset_button, &QPushButton::clicked, this, [this] { chart->reset_view(); });
    controls->addWidget(reset_button);
    layout->addLayout(controls);
    message = new QLabel(this);
    message->setObjectName(QStringLiteral("demoWarning"));
    message->setWordWrap(true);
    message->hide();
    layout->addWidget(message);

    stack = new QStackedWidget(this);
    empty_label = new QLabel(this);
    empty_label->setObjectName(QStringLiteral("demoMuted"));
    empty_label->setAlignment(Qt::AlignCenter);
    chart = new SpectraChart(this);
    stack->addWidget(empty_label);
    stack->addWidget(chart);
    layout->addWidget(stack, 1);
    connect(chart, &SpectraChart::view_changed, this, [this] { refresh_buttons(); });

    auto *buttons = new QDialogButtonBox(this);
    png_button = buttons->addButton(QStringLiteral("Export PNG"), QDialogButtonBox::ActionRole);
    csv_button = buttons->addButton(QStringLiteral("Export CSV"), QDialogButtonBox::ActionRole);
    close_button = buttons->addButton(QDialogButtonBox::Close);
    close_button->setIcon(QIcon()); // the style's dark cross is lost on the dark themes
    for (QPushButton *button : { png_button, csv_button, close_button }) {
        button->setObjectName(QStringLiteral("demoSecondaryButton"));
        button->setAutoDefault(false);
    }
    connect(png_button, &QPushButton::clicked, this, [this] { Q_EMIT export_requested("png"); });
    connect(csv_button, &QPushButton::clicked, this, [this] { Q_EMIT export_requested("csv"); });
    connect(close_button, &QPushButton::clicked, this, &QDialog::close);
    layout->addWidget(buttons);

    set_text_lookup(english_chart_text);
    show_empty();
}

void SpectraDialog::show_lines(SpectraChartData data, SpreadSource spread)
{
    spread_source_ = std::move(spread);
    spread_loaded_ = false;
    message->hide();
    chart->set_data(std::move(data));
    stack->setCurrentWidget(chart);
    if (spread_check->isChecked())
        show_spread(true);
    refresh_buttons();
}

void SpectraDialog::show_empty()
{
    spread_source_ = nullptr;
    spread_loaded_ = false;
    message->hide();
    chart->clear();
    stack->setCurrentWidget(empty_label);
    refresh_buttons();
}

void SpectraDialog::set_line_visible(int line, bool visible)
{
    chart->set_line_visible(line, visible);
}

void SpectraDialog::set_intervals(const IntervalResult *intervals)
{
    const size_t lines = chart->data().lines.size();
    for (size_t line = 0; line < lines; ++line) {
        const bool known = intervals && line < intervals->lines.size()
            && intervals->lines[line].available;
        chart->set_interval(int(line), known ? intervals->lines[line].lower : Vector(),
            known ? intervals->lines[line].upper : Vector());
    }
}

void SpectraDialog::set_interval_level(double level)
{
    interval_level_ = level;
    intervals_check->setText(texts_("show_intervals", QStringLiteral("Show {level} % intervals"))
                                 .replace(QLatin1String("{level}"), interval_level_text(level)));
}

void SpectraDialog::show_spread(bool shown)
{
    if (shown && !spread_loaded_ && spread_source_) {
        try {
            const std::vector<Vector> spread = spread_source_();
            for (size_t line = 0; line < spread.size(); ++line)
                chart->set_spread(int(line), spread[line]);
            spread_loaded_ = true;
        } catch (const std::exception &error) {
            const auto *own = dynamic_cast<const Error *>(&error);
            message->setText(own ? own->message() : QString::fromUtf8(error.what()));
            message->show();
        }
    }
    chart->set_spread_shown(shown);
}

void SpectraDialog::refresh_buttons()
{
    const bool lines = has_lines();
    png_button->setEnabled(lines);
    csv_button->setEnabled(lines);
    spread_check->setEnabled(lines);
    intervals_check->setEnabled(lines);
    reset_button->setEnabled(lines && !(chart->view() == chart->full_view()));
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
    sheet += QStringLiteral("QDialog#demoSpectraDialog QCheckBox { color: %1; }\n")
                 .arg(QLatin1String(text));
    setStyleSheet(sheet);
}

void SpectraDialog::set_font_scale(int percent)
{
    chart->set_font_scale(percent);
}

void SpectraDialog::set_text_lookup(ChartTextLookup texts)
{
    texts_ = texts ? std::move(texts) : ChartTextLookup(english_chart_text);
    const QString title = texts_("spectra_heading", QStringLiteral("Prepared spectra"));
    setWindowTitle(title);
    heading->setText(title);
    note->setText(texts_("spectra_note",
        QStringLiteral("Each plotted line after the recipe, over the whole wavelength grid. Dashed "
                       "lines mark the 12 Classic WAMACS coordinates; the shaded band is the SNV "
                       "range.")));
    empty_label->setText(
        texts_("spectra_empty", QStringLiteral("Generate an Aquagram\u00ae to see its prepared spectra.")));
    spread_check->setText(texts_("show_spread", QStringLiteral("Show spread of scans")));
    set_interval_level(interval_level_);
    reset_button->setText(texts_("reset_view", QStringLiteral("Reset view")));
    png_button->setText(texts_("export_png", QStringLiteral("Export PNG")));
    csv_button->setText(texts_("export_csv", QStringLiteral("Export CSV")));
    close_button->setText(texts_("close", QStringLiteral("Close")));
    chart->set_text_lookup(texts_);
}

} // namespace norvessa
