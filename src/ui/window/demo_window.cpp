#include "window/demo_window.h"

#include "app/display_ratio.h"

#include "config/settings.h"
#include "dialogs/overall_mean_dialog.h"
#include "resources.h"
#include "util/error.h"
#include "widgets/word_wrap_label.h"
#include "widgets/rail_step_frame.h"
#include "window/pages/open_page.h"
#include "window/pages/processing_page.h"
#include "window/pages/results_page.h"
#include "window/pages/selection_page.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidgetItem>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace norvessa {

namespace {

struct RailStepText
{
    const char *title_key;
    const char *title;
    const char *detail_key;
    const char *detail;
};

constexpr std::array<RailStepText, 4> RAIL_STEP_TEXTS = { {
    { "rail_open", "Open MicroNIR file", "rail_open_detail", ".sam, CSV, or XLSX" },
    { "rail_select", "Select sample groups", "rail_select_detail", "Choose the groups to prepare" },
    { "rail_process", "Process rows", "rail_process_detail", "Average, Add, or Subtract" },
    { "rail_result", "Classic-12 WAMACS", "rail_result_detail", "Aquagram® and results" },
} };

QLabel *named_label(const QString &object_name, QWidget *parent = nullptr)
{
    auto *label = new QLabel(parent);
    label->setObjectName(object_name);
    return label;
}

// `space` pixels where the column has them, shrinking down to `floor` where it has not.
void add_yielding_space(QVBoxLayout *layout, int space, int floor)
{
    layout->addSpacing(floor);
    layout->addItem(new QSpacerItem(0, space - floor, QSizePolicy::Minimum, QSizePolicy::Preferred));
}

void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

// The current stage of the rail for each page: the error page counts as stage 0.
int stage_of_page(int page)
{
    switch (page) {
    case DemoWindow::SELECT:
        return 1;
    case DemoWindow::PROCESS:
        return 2;
    case DemoWindow::RESULTS:
        return 3;
    default:
        return 0;
    }
}

// A stack that asks for the room of its shown page only. A plain QStackedWidget asks for the
// largest of all its pages, which would make a short page scroll because a hidden one is tall.
class ShownPageStack : public QStackedWidget
{
public:
    using QStackedWidget::QStackedWidget;

    QSize sizeHint() const override
    {
        const QWidget *page = currentWidget();
        return page ? page->sizeHint() : QStackedWidget::sizeHint();
    }
    // The page takes the width of the view and its rows wrap, so only its height outgrows the
    // window; except at a display ratio above 1, where a page whose narrowest layout is still
    // wider than the view (lists and panels on the smallest window) scrolls sideways rather
    // than reach past the view's edge.
    QSize minimumSizeHint() const override
    {
        const QWidget *page = currentWidget();
        if (!page)
            return QSize(0, 0);
        return QSize(display_ratio() > 1.01 ? page->minimumSizeHint().width() : 0,
            page->minimumSizeHint().height());
    }
    bool hasHeightForWidth() const override
    {
        const QWidget *page = currentWidget();
        return page && page->hasHeightForWidth();
    }
    int heightForWidth(int width) const override
    {
        const QWidget *page = currentWidget();
        return page ? page->heightForWidth(width) : -1;
    }

protected:
    // A page whose content changes its height (a row that wraps, a warning shown) lays the stack
    // out anew; the scroll area around it is told too, as it does not hear of that by itself.
    bool event(QEvent *event) override
    {
        const bool handled = QStackedWidget::event(event);
        if (event->type() == QEvent::LayoutRequest) {
            QWidget *viewport = parentWidget();
            if (auto *area = qobject_cast<QScrollArea *>(viewport ? viewport->parentWidget() : nullptr)) {
                QEvent relayout(QEvent::LayoutRequest);
                QCoreApplication::sendEvent(area, &relayout);
            }
        }
        return handled;
    }
};

// A frame that asks for at least `width` pixels, but where large text leaves the page narrower
// it takes what the page has and its texts wrap, rather than reach past the page's edge.
class AtLeastWideFrame : public QFrame
{
public:
    AtLeastWideFrame(int width, QWidget *parent)
        : QFrame(parent)
        , width_(width)
    { }
    QSize sizeHint() const override { return QFrame::sizeHint().expandedTo(QSize(width_, 0)); }

private:
    int width_;
};

} // namespace

DemoWindow::DemoWindow(QWidget *parent)
    : QWidget(parent)
{
    reload_recipe();
    font_scale_ = Settings().demo_font_scale();
    language_ = Settings().demo_language();
    // Set before anything is built, so every element is first polished under its language.
    setProperty("demoLanguage", language_);

    setAcceptDrops(true);
    build_ui();
    connect_theme_control();
    apply_language(language_);
    set_page(EMPTY);
    refresh_state();
}

DemoWindow::~DemoWindow() = default;

QString DemoWindow::t(const QString &key, const QString &english) const
{
    const QString translated = demo_text(key, language_);
    return translated.isEmpty() ? english : translated;
}

QString DemoWindow::tf(const QString &key, const QString &english, const FormatValues &values) const
{
    return demo_format(key, language_, english, values);
}

QString DemoWindow::display_error(const std::exception &error) const
{
    if (language_ == u"Japanese")
        return t(QStringLiteral("input_error_detail"),
            QStringLiteral("Check the input data format or values."));
    return error_message(error);
}

void DemoWindow::build_ui()
{
    setWindowTitle(t(QStringLiteral("window_title"), QStringLiteral("Norvessa Preview")));
    setWindowIcon(QIcon(resource_path(QStringLiteral("icons/norvessa-logo.png"))));
    setObjectName(QStringLiteral("demoScreen"));
    setMinimumSize(1060, 720);

    // The sheet is scaled before the rail exists, so the rail is built at the current scale.
    compose_base_stylesheet();
    apply_font_scale(font_scale_);

    auto *top = new QHBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    rail = build_rail();
    top->addWidget(rail);

    auto *content = new QFrame(this);
    auto *content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(38, 34, 40, 30);
    // Frameless and transparent, so at sizes where everything fits the page looks as if it sat
    // in the frame directly.
    page_scroll = new QScrollArea(content);
    page_scroll->setObjectName(QStringLiteral("demoPageScroll"));
    page_scroll->setFrameShape(QFrame::NoFrame);
    // Only the page's own controls are Tab stops; the area that scrolls them is none.
    page_scroll->setFocusPolicy(Qt::NoFocus);
    page_scroll->setWidgetResizable(true);
    // Sideways only at a display ratio above 1, where a page's narrowest layout can be wider
    // than the smallest window leaves it.
    page_scroll->setHorizontalScrollBarPolicy(
        display_ratio() > 1.01 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    page_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    page_scroll->viewport()->setAutoFillBackground(false);
    page_stack = new ShownPageStack;
    page_stack->setAutoFillBackground(false);
    page_scroll->setWidget(page_stack);
    content_layout->addWidget(page_scroll);
    top->addWidget(content, 1);
    connect(page_stack, &QStackedWidget::currentChanged, this, [this] {
        // The scroll area measures the new page at once, and a page always opens at its top.
        page_stack->updateGeometry();
        QEvent relayout(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(page_scroll, &relayout);
        page_scroll->verticalScrollBar()->setValue(0);
        page_scroll->horizontalScrollBar()->setValue(0);
    });

    std::map<QString, std::optional<int>> demo_group_counts;
    for (const QString &key : OpenPage::demo_keys())
        demo_group_counts[key] = bundled_demo_group_count(key);
    empty_page = new OpenPage(*this, std::move(demo_group_counts));
    connect(empty_page, &OpenPage::files_chosen, this, &DemoWindow::open_inputs);
    connect(empty_page, &OpenPage::demo_requested, this, &DemoWindow::open_bundled_demo);
    add_page(empty_page);

    loaded_page = new SelectionPage(*this);
    connect(loaded_page, &SelectionPage::groups_checked_changed, this, [this] { refresh_state(); });
    connect(loaded_page, &SelectionPage::continue_requested, this,
        &DemoWindow::continue_to_processing);
    connect(loaded_page, &SelectionPage::back_requested, this, [this] { navigate_rail(0); });
    add_page(loaded_page);

    process_page = new ProcessingPage(*this);
    connect_processing_page();
    add_page(process_page);
    results_page = new ResultsPage(*this);
    connect_results_page();
    connect_intervals();
    add_page(results_page);
    build_spectra_dialog();
    overall_mean_dialog = new OverallMeanDialog(info_button(QStringLiteral("results")), this);
    table_dialog_ = overall_mean_dialog;
    retranslate_result_dialogs();
    error_page = build_error_page();
    add_page(error_page);
}

void DemoWindow::add_page(QWidget *page)
{
    page_stack->addWidget(page);
    if (auto *own = qobject_cast<Page *>(page))
        pages_.push_back(own);
}

QFrame *DemoWindow::build_rail()
{
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("demoRail"));
    frame->setFixedWidth(rail_width());
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(28, 30, 24, 28);

    brand_label = named_label(QStringLiteral("demoBrand"), frame);
    brand_label->setText(QStringLiteral("Norvessa")); // the brand is never translated
    edition_label = named_label(QStringLiteral("demoEdition"), frame);
    tagline_label = word_wrap_label(QStringLiteral("demoTagline"), frame); // never clipped
    layout->addWidget(brand_label);
    layout->addWidget(edition_label);
    layout->addWidget(tagline_label);
    // The rail's spacing gives way before its texts do: at large text on a short window the
    // gaps close up to their floors, and the steps' titles and details keep the lines they need.
    add_yielding_space(layout, 48, 12);

    const int mark_width = display_px(RAIL_MARK_BASE_WIDTH * font_scale_ / 100);
    for (int stage = 0; stage < int(RAIL_STEP_TEXTS.size()); ++stage) {
        RailStep step;
        step.frame = new RailStepFrame(
            stage, [this](int index) { navigate_rail(index); }, frame);
        step.frame->setObjectName(QStringLiteral("demoStep"));
        auto *row = new QHBoxLayout(step.frame);
        row->setContentsMargins(10, 5, 0, 5);
        row->setSpacing(9);
        step.mark = named_label(QStringLiteral("demoStepMark"), step.frame);
        step.mark->setText(QStringLiteral("○"));
        step.mark->setFixedWidth(mark_width);
        step.mark->setAlignment(Qt::AlignTop);
        row->addWidget(step.mark, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        step.title = word_wrap_label(QStringLiteral("demoStepTitle"), step.frame);
        step.detail = word_wrap_label(QStringLiteral("demoStepDetail"), step.frame);
        texts->addWidget(step.title);
        texts->addWidget(step.detail);
        row->addLayout(texts, 1);
        // Never shorter than its wrapped texts.
        step.frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        layout->addWidget(step.frame);
        add_yielding_space(layout, 20, 6);
        rail_steps.push_back(step);
    }

    layout->addStretch();
    auto *controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(8);
    auto *switcher = new QFrame(frame);
    switcher->setObjectName(QStringLiteral("demoLanguageSwitcher"));
    auto *switcher_layout = new QHBoxLayout(switcher);
    switcher_layout->setContentsMargins(2, 2, 2, 2);
    switcher_layout->setSpacing(1);
    auto make_language_button = [&](const QString &label, const QString &language) {
        auto *button = new QToolButton(switcher);
        button->setObjectName(QStringLiteral("demoLanguageButton"));
        button->setProperty("demoLanguage", language);
        button->setText(label); // "EN" and "JA" read the same in both languages
        button->setCheckable(true);
        // A screen reader toggles a checkable button without clicking it, so the switch
        // follows the check state: a button whose state disagrees with the active language
        // applies its language (a click on the active one applies it again and re-checks it).
        connect(button, &QToolButton::toggled, this, [this, language](bool checked) {
            if (checked != (language_ == language))
                apply_language(language);
        });
        switcher_layout->addWidget(button);
        return button;
    };
    english_button = make_language_button(QStringLiteral("EN"), QStringLiteral("English"));
    japanese_button = make_language_button(QStringLiteral("JA"), QStringLiteral("Japanese"));
    controls->addWidget(switcher);

    settings_button = new QToolButton(frame);
    settings_button->setObjectName(QStringLiteral("demoSettingsButton"));
    settings_button->setIcon(QIcon(resource_path(QStringLiteral("icons/settings-tune.svg"))));
    const int glyph = display_px(SETTINGS_GLYPH_SIZE * std::max(font_scale_, 100) / 100);
    settings_button->setIconSize(QSize(glyph, glyph));
    connect(settings_button, &QToolButton::clicked, this, [this] { open_settings_dialog(); });
    controls->addWidget(settings_button);
    controls->addStretch();
    layout->addLayout(controls);
    set_rail_texts();
    return frame;
}

QWidget *DemoWindow::build_error_page()
{
    auto *page = new QWidget;
    QVBoxLayout *layout = Page::page_layout();
    page->setLayout(layout);

    auto *card = new AtLeastWideFrame(display_px(520), page);
    card->setObjectName(QStringLiteral("demoErrorCard"));
    card->setMaximumWidth(display_px(760));
    auto *card_layout = new QVBoxLayout(card);
    card_layout->setContentsMargins(30, 28, 30, 26);
    card_layout->setSpacing(12);

    error_eyebrow = named_label(QStringLiteral("demoEyebrow"), card);
    // A long file name and the excerpt of a file's text in the message break inside when
    // they must.
    error_file_label = word_wrap_label(QStringLiteral("demoHeading"), card);
    status_label = word_wrap_label(QStringLiteral("demoErrorText"), card);
    error_hint = word_wrap_label(QStringLiteral("demoMuted"), card);
    card_layout->addWidget(error_eyebrow);
    card_layout->addWidget(error_file_label);
    card_layout->addWidget(status_label);
    card_layout->addWidget(error_hint);
    card_layout->addSpacing(8);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    error_back_button = new QPushButton(card);
    error_back_button->setObjectName(QStringLiteral("demoPrimaryButton"));
    connect(error_back_button, &QPushButton::clicked, this, [this] { navigate_rail(0); });
    error_guidance_button = new QPushButton(card);
    error_guidance_button->setObjectName(QStringLiteral("demoSecondaryButton"));
    connect(error_guidance_button, &QPushButton::clicked, this,
        [this] { show_info_topic(QStringLiteral("input")); });
    buttons->addWidget(error_back_button);
    buttons->addWidget(error_guidance_button);
    buttons->addStretch();
    card_layout->addLayout(buttons);

    auto *centre = new QHBoxLayout;
    centre->addStretch();
    centre->addWidget(card);
    centre->addStretch();
    layout->addStretch(2);
    layout->addLayout(centre);
    layout->addStretch(3);
    set_error_page_texts();
    return page;
}

// The fixed texts of the rail and the error page, set when they are built and again at every
// change of language.
void DemoWindow::set_rail_texts()
{
    edition_label->setText(t(QStringLiteral("demo_edition"), QStringLiteral("PREVIEW EDITION")));
    tagline_label->setText(
        t(QStringLiteral("tagline"), QStringLiteral("Reading the language of water\nin spectra.")));
    for (size_t i = 0; i < rail_steps.size() && i < RAIL_STEP_TEXTS.size(); ++i) {
        const RailStepText &text = RAIL_STEP_TEXTS[i];
        rail_steps[i].title->setText(
            t(QString::fromLatin1(text.title_key), QString::fromUtf8(text.title)));
        rail_steps[i].detail->setText(
            t(QString::fromLatin1(text.detail_key), QString::fromUtf8(text.detail)));
    }
    settings_button->setToolTip(t(QStringLiteral("settings"), QStringLiteral("Settings")));
    settings_button->setAccessibleName(
        t(QStringLiteral("settings"), QStringLiteral("Open Preview settings")));
    english_button->setChecked(language_ == u"English");
    japanese_button->setChecked(language_ == u"Japanese");
    const QString to_english
        = t(QStringLiteral("switch_to_english"), QStringLiteral("Switch language to English"));
    const QString to_japanese
        = t(QStringLiteral("switch_to_japanese"), QStringLiteral("Switch language to Japanese"));
    english_button->setToolTip(to_english);
    english_button->setAccessibleName(to_english);
    japanese_button->setToolTip(to_japanese);
    japanese_button->setAccessibleName(to_japanese);
}

void DemoWindow::set_error_page_texts()
{
    error_eyebrow->setText(
        t(QStringLiteral("error_eyebrow"), QStringLiteral("FILE NEEDS ATTENTION")));
    error_hint->setText(t(QStringLiteral("error_hint"),
        QStringLiteral("The Preview expects the first column to contain sample "
                       "names, followed by contiguous numeric wavelength "
                       "headers in increasing order. Columns after the "
                       "wavelength range may contain named variables.")));
    error_back_button->setText(t(QStringLiteral("back"), QStringLiteral("Back")));
    error_guidance_button->setText(
        t(QStringLiteral("input_guidance"), QStringLiteral("View input guidance")));
}

int DemoWindow::current_page() const
{
    return page_stack ? page_stack->currentIndex() : -1;
}

void DemoWindow::set_page(int index)
{
    page_stack->setCurrentIndex(index);
    const int current = stage_of_page(index);
    for (const RailStep &step : rail_steps) {
        const int i = step.frame->stage_index();
        const QString stage = i < current ? QStringLiteral("complete")
            : i == current                ? QStringLiteral("current")
                                          : QStringLiteral("pending");
        const bool available = i == 0 || (i == 1 && data_.has_value())
            || (i == 2 && !prepared_rows_.empty()) || (i == 3 && analysis_.has_value());

        step.frame->setProperty("stage", stage);
        step.frame->setProperty("available", available ? "true" : "false");
        step.frame->setEnabled(available);
        step.frame->setCursor(available ? Qt::PointingHandCursor : Qt::ArrowCursor);
        step.frame->setAccessibleDescription(available
                ? t(QStringLiteral("rail_available"),
                    QStringLiteral("Select to return to this workflow step."))
                : t(QStringLiteral("rail_unavailable"),
                    QStringLiteral("Complete the earlier workflow steps first.")));
        step.title->setProperty("stage", stage);
        step.detail->setProperty("stage", stage);
        step.mark->setText(stage == u"complete" ? QStringLiteral("✓")
                : stage == u"current"           ? QStringLiteral("●")
                                                : QStringLiteral("○"));
        for (QWidget *widget : { static_cast<QWidget *>(step.frame),
                 static_cast<QWidget *>(step.title), static_cast<QWidget *>(step.detail) })
            repolish(widget);
    }
}

void DemoWindow::navigate_rail(int stage)
{
    // Navigation only moves between pages; it never changes or discards workflow state. During
    // a read the page is the one the read ends on.
    if (reading_)
        return;
    if (stage == 0)
        set_page(EMPTY);
    else if (stage == 1 && data_)
        set_page(SELECT);
    else if (stage == 2 && !prepared_rows_.empty())
        set_page(PROCESS);
    else if (stage == 3 && analysis_)
        set_page(RESULTS);
    refresh_state();
}

void DemoWindow::reload_recipe()
{
    // Read anew at every refresh so that a recipe file added, changed or removed takes effect
    // at once.
    recipe_ = load_demo_recipe();
}

void DemoWindow::refresh_state()
{
    reload_recipe();
    loaded_page->refresh_actions(data_.has_value() && recipe_.has_value());
    process_page->refresh(data_.has_value() && recipe_.has_value());
    refresh_results_buttons();
}

void DemoWindow::set_status(const QString &message)
{
    // A text given as it stands cannot be composed again in another language.
    forget_composed(status_label);
    status_label->setText(message);
}

} // namespace norvessa
