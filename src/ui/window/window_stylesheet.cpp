#include "window/window_stylesheet.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace norvessa {

namespace {

// In the texts below "@D" stands for the window selector, "@L" and "@A" for the window selector
// with the Light or Aqua theme, and "@C" for the chart panel inside the window. Plain rules carry
// the window selector too, so a theme's catch-all text colour for the pages (one id, one
// attribute) stays below every named element's rule (two ids); the app-wide sheet lies beneath
// the whole window sheet. The catch-all names the page stack by its place (window > frame >
// scroll area > viewport > stack), because Qt matches a descendant step against the nearest
// fitting ancestor only and a plain "window > QFrame" step would fail below the stack, itself a
// QFrame; dialogs parented to the window are not inside the stack and keep the app-wide colours.
//
// Controls of every kind, also in the dialogs the window parents (their buttons, check boxes,
// combo boxes, message texts), carry the window font's size too, and their boxes and indicators
// are measured in "tpx": text pixels, which keep their size up to 100 % and grow with the text
// above it, so a control never crams or cuts the text it holds.
//
// Body texts that would otherwise take the window font (warnings, list entries, table cells,
// legend entries) carry that font's size at 100 % (10 pt is 13.3 px), so they grow with the text
// scale like everything else; all of them wrap or scroll. Secondary buttons keep the window
// font: the results page's export row of six of them would not fit at 200 %.
//
// Light gives warnings and the error text a dark amber: the warm text of the dark themes all but
// vanishes on its pale surfaces (about 1.1 : 1).
//
// Qt's sheets cannot see an item's check state (":checked" never matches a view item), so the
// checked look of the group and operand lists is keyed to the selection: those lists keep their
// selection equal to their checked entries.
//
// Where an override sets a property that a plain :hover, :checked or [property] rule also sets,
// the override repeats that state as well: the two would otherwise be equally specific and the
// later override would hide the state.
const char *const DARK_RULES = R"QSS(
QWidget#demoScreen { background: #1e1f24; color: #edeef2; }
@D > QFrame > QScrollArea > QWidget > QStackedWidget QWidget { color: #edeef2; }

@D QFrame#demoRail { background: #25262d; border: none; border-right: 1px solid rgba(220,220,220,30); }
@D QLabel#demoBrand { color: #88c8e4; font-size: 21px; font-weight: bold; }
@D QLabel#demoEdition { color: #aab2c8; font-size: 10px; font-weight: bold; letter-spacing: 1px; }
@D QLabel#demoTagline { color: #a8afbf; font-size: 11px; }
@D[demoLanguage="Japanese"] QLabel#demoTagline { font-size: 10px; }
@D QFrame#demoStep { background: transparent; border: none; border-left: 2px solid #3a3c46; }
@D QFrame#demoStep[stage="current"] { border-left: 2px solid #88c8e4; }
@D QFrame#demoStep[stage="complete"] { border-left: 2px solid #6b9ed0; }
@D QFrame#demoStep[available="true"]:hover { background: rgba(136,200,228,12); border-radius: 6px; }
@D QLabel#demoStepMark { color: #88c8e4; font-size: 15px; font-weight: bold; }
@D QLabel#demoStepTitle { color: #b6bdca; font-size: 13px; font-weight: 600; }
@D QLabel#demoStepTitle[stage="current"] { color: #ffffff; }
@D QLabel#demoStepDetail { color: #7e8797; font-size: 11px; }
@D QLabel#demoStepDetail[stage="current"] { color: #88c8e4; }
@D QFrame#demoLanguageSwitcher { background: rgba(20,26,38,120); border: 1px solid #596273; border-radius: 8tpx; }
@D QToolButton#demoLanguageButton {
    background: transparent; color: #cdd4df; border: none; border-radius: 6tpx; padding: 0px;
    font-size: 10px; font-weight: bold; min-width: 29tpx; max-width: 29tpx; min-height: 24tpx; max-height: 24tpx;
}
@D QToolButton#demoLanguageButton:hover { background: rgba(136,200,228,22); }
@D QToolButton#demoLanguageButton:checked { background: #1671ba; color: #ffffff; }
@D QToolButton#demoSettingsButton {
    background: transparent; border: 1px solid #596273; border-radius: 8tpx; padding: 0px;
    min-width: 44tpx; max-width: 44tpx; min-height: 28tpx; max-height: 28tpx; /* 46 × 30 with the border */
}
@D QToolButton#demoSettingsButton:hover { background: rgba(136,200,228,15); border: 1px solid #88c8e4; }

@D QLabel#demoHeading { color: #ffffff; font-size: 23px; font-weight: bold; }
@D QLabel#demoSubheading { color: #aab2c8; font-size: 12px; }
@D QLabel#demoMuted { color: #aab2c8; font-size: 12px; }
@D QLabel#demoEyebrow { color: #88c8e4; font-size: 10px; font-weight: bold; letter-spacing: 1px; }
@D QLabel#demoWorkflowTitle { color: #ffffff; font-size: 15px; font-weight: bold; }
@D QLabel#demoCounter { color: #aab2c8; font-size: 12px; }
@D QLabel#demoWarning {
    background: rgba(255,146,1,20); border: 1px solid rgba(255,146,1,105); border-radius: 7px;
    color: #f9d294; padding: 9px; font-size: 13px;
}
@D QLabel#demoErrorText { color: #f9d294; font-size: 13px; }
@D QLabel#demoCardIcon { background: transparent; }

@D QFrame#demoErrorCard { background: #2a2b31; border: 1px solid rgba(220,220,220,32); border-radius: 10px; }
@D QWidget#demoResultPanel { background: #24252b; border: 1px solid rgba(220,220,220,32); border-radius: 10px; }
@D QFrame#demoOpenCard { background: #24252b; border: 1.5px solid rgba(220,220,220,32); border-radius: 14px; }
@D QFrame#demoOpenCard[dashed="true"] { background: rgba(136,200,228,10); border: 1.5px dashed #6b93b8; }
@D QWidget#demoWorkflowCard { background: #24252b; border: 1px solid rgba(136,200,228,65); border-radius: 10px; }
@D QWidget#demoCalloutCard { background: #24252b; border: 1px solid rgba(220,220,220,32); border-radius: 8px; }
@D QFrame#demoDivider { background: #3a3c46; border: none; }
@D QWidget#demoSegmented { background: #24252b; border: 1px solid #596273; border-radius: 9px; }

@D QPushButton#demoPrimaryButton {
    background: #5b8fcb; border: 1px solid #88c8e4; border-radius: 8px; color: #ffffff;
    font-size: 13px; font-weight: bold; padding: 7px 18px;
}
@D QPushButton#demoPrimaryButton:hover { background: #6ea2db; border: 1px solid #88c8e4; }
@D QPushButton#demoPrimaryButton:pressed { background: #4f82bd; border: 1px solid #88c8e4; }
@D QPushButton#demoPrimaryButton:disabled { background: #34363f; border: 1px solid #474a55; color: #8d95a5; }
@D QPushButton#demoSecondaryButton {
    background: transparent; border: 1px solid #596273; border-radius: 8px; color: #dce3ed; padding: 7px 16px;
    font-size: 13px;
}
@D QPushButton#demoSecondaryButton:hover { background: rgba(136,200,228,15); border: 1px solid #88c8e4; }
@D QPushButton#demoSecondaryButton:pressed { background: rgba(136,200,228,32); border: 1px solid #88c8e4; }
@D QPushButton#demoSecondaryButton:disabled { background: transparent; border: 1px solid #3a3c46; color: #6f7789; }
@D QToolButton#demoSegmentButton {
    background: transparent; border: 1px solid transparent; border-radius: 6px; color: #aab2c8;
    font-size: 11.5px; font-weight: 600; padding: 4px 10px;
}
@D QToolButton#demoSegmentButton:hover { background: rgba(136,200,228,18); color: #dce3ed; }
@D QToolButton#demoSegmentButton:checked { background: #5b8fcb; border: 1px solid #5b8fcb; color: #ffffff; }
@D QToolButton#demoSegmentButton:disabled { color: #6f7789; }
@D QToolButton#demoInfoButton {
    background: #30333c; border: 1tpx solid #58718d; border-radius: 9tpx; color: #88c8e4; padding: 0px;
    font-size: 11px; font-weight: bold; min-width: 16tpx; max-width: 16tpx; min-height: 16tpx; max-height: 16tpx;
    /* 18 × 18 with the border up to 100 %, a circle around the "i" as it grows */
}
@D QToolButton#demoInfoButton:hover { background: #3b5b78; }
@D QToolButton#demoRowCheckbox {
    background: #1e1f24; border: 1.5px solid #7a8699; border-radius: 4tpx; padding: 0px;
    min-width: 12tpx; max-width: 12tpx; min-height: 12tpx; max-height: 12tpx; /* 16 × 16 with the border */
    qproperty-iconSize: 11tpx 11tpx;
}
@D QToolButton#demoRowCheckbox:checked { background: #88c8e4; border: 1.5px solid #88c8e4; }
@D QToolButton#demoRowActionButton, @D QToolButton#demoRowDeleteButton {
    background: transparent; border: 1px solid transparent; border-radius: 6px; padding: 0px;
}
@D QToolButton#demoRowActionButton:hover { background: rgba(136,200,228,30); border: 1px solid rgba(136,200,228,70); }
@D QToolButton#demoRowDeleteButton:hover { background: rgba(255,120,100,40); border: 1px solid rgba(255,120,100,100); }
@D QWidget#demoProcessedRowWidget { background: transparent; }
@D QLabel#demoProcessedRowName { color: #f4f7fb; font-size: 12.5px; }

@D QListView#demoGroupSelectionList, @D QListWidget#demoPreparedRowsList,
@D QListWidget#demoProcessedRowsList, @D QListWidget#demoBaselineList {
    background: #24252b; border: 1px solid #596273; border-radius: 10px; color: #f4f7fb; padding: 4px;
    font-size: 13px;
}
@D QListView#demoGroupSelectionList::item, @D QListWidget#demoPreparedRowsList::item,
@D QListWidget#demoProcessedRowsList::item, @D QListWidget#demoBaselineList::item {
    background: transparent; border: 1px solid transparent; border-radius: 6px; margin: 1px 2px; padding: 3px 6px;
}
@D QListView#demoGroupSelectionList::item:hover, @D QListWidget#demoPreparedRowsList::item:hover,
@D QListWidget#demoProcessedRowsList::item:hover, @D QListWidget#demoBaselineList::item:hover {
    background: rgba(136,200,228,18);
}
@D QListView#demoGroupSelectionList::item:selected, @D QListWidget#demoPreparedRowsList::item:selected,
@D QListWidget#demoBaselineList::item:selected { background: #34597a; color: #ffffff; }
@D QListView#demoGroupSelectionList::indicator, @D QListWidget#demoPreparedRowsList::indicator,
@D QListWidget#demoProcessedRowsList::indicator {
    width: 15tpx; height: 15tpx; border: 1.5px solid #7a8699; border-radius: 4tpx; background: #1e1f24;
}
@D QListView#demoGroupSelectionList::indicator:checked, @D QListWidget#demoPreparedRowsList::indicator:checked,
@D QListWidget#demoProcessedRowsList::indicator:checked { border: 1.5px solid #88c8e4; background: #88c8e4; }
@D QListView#demoGroupSelectionList[cardsMode="true"]::item {
    background: #1e1f24; border: 1.5px solid #596273; border-radius: 10px; margin: 3px; padding: 4px 8px;
}
@D QListView#demoGroupSelectionList[cardsMode="true"]::item:hover { border: 1.5px solid #7d93ad; }
@D QListView#demoGroupSelectionList[cardsMode="true"]::item:selected {
    background: rgba(136,200,228,20); border: 1.5px solid #88c8e4; color: #f4f7fb;
}

@D QTableView#demoResultsTable { border: none; font-size: 13px; }
@D QTableView#demoResultsTable::item { padding: 5px; }
@D QTableView#demoResultsTable QHeaderView { font-size: 10px; font-weight: bold; }
@D QTableView#demoResultsTable QHeaderView::section {
    border: none; border-bottom: 1px solid rgba(220,220,220,35);
}

@D QPushButton, @D QCheckBox, @D QRadioButton, @D QComboBox, @D QComboBox QAbstractItemView,
@D QLineEdit, @D QAbstractSpinBox, @D QMessageBox QLabel, @D QInputDialog QLabel {
    font-size: 13px;
}
@D QInputDialog#demoRenameDialog QLineEdit { min-width: 280tpx; /* room for a long row name */ }
@D QComboBox, @D QLineEdit { min-height: 25tpx; max-height: 25tpx; }
@D QAbstractSpinBox QLineEdit { min-height: 0px; max-height: 16777215px; }
@D QCheckBox::indicator, @D QRadioButton::indicator { width: 16tpx; height: 16tpx; }
@D QRadioButton::indicator { border-radius: 8tpx; }
)QSS";

const char *const LIGHT_RULES = R"QSS(
QWidget#demoScreen[demoTheme="Light"] { background: #e6e6e6; color: #1e1e1e; }
@L > QFrame > QScrollArea > QWidget > QStackedWidget QWidget { color: #1e1e1e; }

@L QFrame#demoRail { background: #f5f7fa; border-right: 1px solid #c8d0da; }
@L QLabel#demoBrand, @L QLabel#demoEyebrow, @L QLabel#demoStepMark { color: #0070c0; }
@L QLabel#demoHeading, @L QLabel#demoWorkflowTitle { color: #1e1e1e; }
@L QLabel#demoSubheading, @L QLabel#demoMuted, @L QLabel#demoEdition, @L QLabel#demoTagline,
@L QLabel#demoCounter { color: #536273; }
@L QLabel#demoWarning, @L QLabel#demoErrorText { color: #7a4700; }
@L QLabel#demoStepTitle { color: #1e1e1e; }
@L QLabel#demoStepTitle[stage="current"] { color: #005a9c; }
@L QLabel#demoStepDetail { color: #536273; }
@L QLabel#demoStepDetail[stage="current"] { color: #0070c0; }
@L QFrame#demoLanguageSwitcher { background: #ffffff; border: 1px solid #8b99a8; }
@L QToolButton#demoLanguageButton { color: #405064; }
@L QToolButton#demoLanguageButton:hover { background: rgba(0,112,192,18); }
@L QToolButton#demoLanguageButton:checked { background: #1671ba; color: #ffffff; }
@L QToolButton#demoSettingsButton { background: #ffffff; border: 1px solid #8b99a8; color: #1e1e1e; }
@L QToolButton#demoSettingsButton:hover { background: #eef5fb; border: 1px solid #0070c0; }

@L QFrame#demoErrorCard, @L QWidget#demoResultPanel { background: #ffffff; border: 1px solid #c8d0da; }
@L QFrame#demoOpenCard { background: #ffffff; border: 1.5px solid #c8d0da; }
@L QFrame#demoOpenCard[dashed="true"] { background: rgba(0,112,192,8); border: 1.5px dashed #6693b8; }
@L QWidget#demoWorkflowCard { background: #f6f9fc; border: 1px solid #9dc8e2; }
@L QWidget#demoCalloutCard { background: #f6f9fc; border: 1px solid #c8d0da; }
@L QFrame#demoDivider { background: #c8d0da; }
@L QWidget#demoSegmented { background: #eef2f6; border: 1px solid #c8d0da; }

@L QPushButton#demoPrimaryButton:disabled { background: #d5dce4; border: 1px solid #bcc6d1; color: #5f6b78; }
@L QPushButton#demoSecondaryButton { background: #ffffff; border: 1px solid #8b99a8; color: #1e1e1e; }
@L QPushButton#demoSecondaryButton:hover { background: #eef5fb; border: 1px solid #0070c0; }
@L QPushButton#demoSecondaryButton:pressed { background: #dcebf7; border: 1px solid #0070c0; }
@L QPushButton#demoSecondaryButton:disabled { background: #f1f3f6; border: 1px solid #c8d0da; color: #6b7785; }
@L QToolButton#demoSegmentButton { color: #536273; }
@L QToolButton#demoSegmentButton:hover { background: rgba(0,112,192,14); color: #1e1e1e; }
@L QToolButton#demoSegmentButton:checked { background: #1671ba; border: 1px solid #1671ba; color: #ffffff; }
@L QToolButton#demoInfoButton { background: #ffffff; border: 1tpx solid #9dc8e2; color: #0070c0; }
@L QToolButton#demoInfoButton:hover { background: #e8f1f8; }
@L QToolButton#demoRowCheckbox { background: #ffffff; border: 1.5px solid #8b99a8; }
@L QToolButton#demoRowCheckbox:checked { background: #0070c0; border: 1.5px solid #0070c0; }
@L QToolButton#demoRowActionButton:hover { background: rgba(0,112,192,20); border: 1px solid rgba(0,112,192,60); }
@L QToolButton#demoRowDeleteButton:hover { background: rgba(190,60,54,22); border: 1px solid rgba(190,60,54,80); }
@L QLabel#demoProcessedRowName { color: #1e1e1e; }

@L QListView#demoGroupSelectionList, @L QListWidget#demoPreparedRowsList,
@L QListWidget#demoProcessedRowsList, @L QListWidget#demoBaselineList {
    background: #ffffff; border: 1px solid #8b99a8; color: #1e1e1e;
}
@L QListView#demoGroupSelectionList::item:hover, @L QListWidget#demoPreparedRowsList::item:hover,
@L QListWidget#demoProcessedRowsList::item:hover, @L QListWidget#demoBaselineList::item:hover {
    background: rgba(0,112,192,12);
}
@L QListView#demoGroupSelectionList::item:selected, @L QListWidget#demoPreparedRowsList::item:selected,
@L QListWidget#demoBaselineList::item:selected { background: #34597a; color: #ffffff; }
@L QListView#demoGroupSelectionList::indicator, @L QListWidget#demoPreparedRowsList::indicator,
@L QListWidget#demoProcessedRowsList::indicator { border: 1.5px solid #8b99a8; background: #ffffff; }
@L QListView#demoGroupSelectionList::indicator:checked, @L QListWidget#demoPreparedRowsList::indicator:checked,
@L QListWidget#demoProcessedRowsList::indicator:checked { border: 1.5px solid #0070c0; background: #0070c0; }
@L QListView#demoGroupSelectionList[cardsMode="true"]::item { background: #f6f9fc; border: 1.5px solid #c8d0da; }
@L QListView#demoGroupSelectionList[cardsMode="true"]::item:hover { border: 1.5px solid #8fb3d1; }
@L QListView#demoGroupSelectionList[cardsMode="true"]::item:selected {
    background: rgba(0,112,192,10); border: 1.5px solid #0070c0; color: #1e1e1e;
}

@L QTableView#demoResultsTable QHeaderView::section { border-bottom: 1px solid #c8d0da; }
)QSS";

// Aqua's secondary texts and outlined buttons' words on the gradient are white: Dark's greys
// fade to 1.6 : 1 (texts) and 2.6 : 1 (buttons) where the gradient turns pale, and even white
// keeps only about 3.3 : 1 there; their smaller size keeps the texts secondary.
const char *const AQUA_RULES = R"QSS(
QWidget#demoScreen[demoTheme="Aqua"] {
    background: qradialgradient(cx:0.12, cy:0.1, radius:1.6, fx:0.12, fy:0.1, stop:0 #7030a0, stop:0.48 #0070c0, stop:1 #88c8e4);
}
@A QFrame#demoRail { background: rgba(0,35,90,215); border-right: 1px solid rgba(220,245,255,90); }

@A QFrame#demoErrorCard, @A QWidget#demoResultPanel { background: rgba(0,35,90,158); border: 1px solid rgba(210,240,255,130); }
@A QFrame#demoOpenCard { background: rgba(0,35,90,158); border: 1.5px solid rgba(210,240,255,130); }
@A QFrame#demoOpenCard[dashed="true"] { background: rgba(0,112,192,25); border: 1.5px dashed #9ed6ee; }
@A QWidget#demoWorkflowCard { background: rgba(0,32,85,145); border: 1px solid rgba(195,235,255,135); }
@A QWidget#demoCalloutCard { background: rgba(0,35,90,158); border: 1px solid rgba(210,240,255,130); }
@A QFrame#demoDivider { background: rgba(220,245,255,90); }
@A QWidget#demoSegmented { background: rgba(0,35,90,158); border: 1px solid rgba(210,240,255,130); }

@A QToolButton#demoSegmentButton { color: #d7ecfa; }
@A QToolButton#demoSegmentButton:hover { background: rgba(255,255,255,25); color: #ffffff; }
@A QToolButton#demoSegmentButton:checked { background: #0070c0; border: 1px solid #9ed6ee; color: #ffffff; }
@A QToolButton#demoInfoButton { background: rgba(0,35,90,158); border: 1tpx solid #9ed6ee; color: #ffffff; }
@A QToolButton#demoInfoButton:hover { background: rgba(0,112,192,55); }
@A QPushButton#demoPrimaryButton:disabled { background: rgba(0,35,90,120); border: 1px solid rgba(210,240,255,70); color: rgba(255,255,255,150); }
@A QPushButton#demoSecondaryButton { border: 1px solid rgba(210,240,255,150); color: #ffffff; }
@A QPushButton#demoSecondaryButton:disabled { border: 1px solid rgba(210,240,255,70); color: rgba(255,255,255,130); }
@A QLabel#demoProcessedRowName { color: #ffffff; }
@A QLabel#demoSubheading, @A QLabel#demoMuted, @A QLabel#demoCounter { color: #ffffff; }

@A QListView#demoGroupSelectionList, @A QListWidget#demoPreparedRowsList,
@A QListWidget#demoProcessedRowsList, @A QListWidget#demoBaselineList {
    background: rgba(0,35,90,190); border: 1px solid #9ed6ee; color: #ffffff;
}
@A QListView#demoGroupSelectionList::item:hover, @A QListWidget#demoPreparedRowsList::item:hover,
@A QListWidget#demoProcessedRowsList::item:hover, @A QListWidget#demoBaselineList::item:hover {
    background: rgba(255,255,255,22);
}
@A QListView#demoGroupSelectionList::item:selected, @A QListWidget#demoPreparedRowsList::item:selected,
@A QListWidget#demoBaselineList::item:selected { background: #34597a; color: #ffffff; }
@A QListView#demoGroupSelectionList::indicator, @A QListWidget#demoPreparedRowsList::indicator,
@A QListWidget#demoProcessedRowsList::indicator { border: 1.5px solid #9ed6ee; background: rgba(0,20,65,150); }
@A QListView#demoGroupSelectionList::indicator:checked, @A QListWidget#demoPreparedRowsList::indicator:checked,
@A QListWidget#demoProcessedRowsList::indicator:checked { border: 1.5px solid #9ed6ee; background: #9ed6ee; }
@A QListView#demoGroupSelectionList[cardsMode="true"]::item { background: rgba(0,20,65,120); border: 1.5px solid rgba(255,255,255,90); }
@A QListView#demoGroupSelectionList[cardsMode="true"]::item:hover { border: 1.5px solid rgba(255,255,255,160); }
@A QListView#demoGroupSelectionList[cardsMode="true"]::item:selected {
    background: rgba(0,112,192,55); border: 1.5px solid #9ed6ee; color: #ffffff;
}
)QSS";

// The chart panel and everything in it: one light look in all three themes.
const char *const CHART_RULES = R"QSS(
QWidget#demoScreen QFrame#demoChartPanel { background: #ffffff; border: 1px solid #d7d9de; border-radius: 10px; color: #1e1e1e; }
@C QWidget { color: #1e1e1e; }
@C QLabel#demoChartEyebrow { color: #0070c0; font-size: 11px; font-weight: bold; letter-spacing: 0.6px; }
@C QLabel#demoMuted { color: #536273; }
@C QFrame#demoZoomPill { background: #f3f5f8; border: 1px solid #d7d9de; border-radius: 8px; }
@C #demoZoomButton {
    background: transparent; border: none; border-radius: 6px; color: #1e1e1e;
    font-size: 13px; font-weight: 600; padding: 1px 8px;
}
@C #demoZoomButton:hover { background: rgba(0,112,192,15); }
@C QLabel#demoZoomPercent { color: #1e1e1e; font-size: 11px; font-weight: bold; }
@C #demoLegendButton { background: #ffffff; border: 1px solid #d7d9de; border-radius: 7px; padding: 4px 10px; font-size: 12px; }
@C #demoLegendButton:checked { background: #f3f5f8; }
@C #demoLegendButton[hidden="true"] { background: #ffffff; border: 1px dashed #d7d9de; }
@C QToolButton#demoInfoButton { background: #ffffff; border: 1tpx solid #9dc8e2; color: #0070c0; }
@C QToolButton#demoInfoButton:hover { background: #e8f1f8; }
)QSS";

// The application style leaves item rows and item backgrounds to the sheets (no doubled hover),
// so the alternate rows and the selected cells are painted by item rules here.
const char *const DIALOG_DARK = R"QSS(
QDialog#demoOverallMeanDialog { background: #2a2b31; color: #f4f7fb; }
QDialog#demoOverallMeanDialog QPushButton {
    background: #30323a; border: 1px solid #596273; border-radius: 8px; padding: 7px 16px; color: #f4f7fb;
}
QDialog#demoOverallMeanDialog QPushButton:hover { background: #383b45; border: 1px solid #88c8e4; }
QDialog#demoOverallMeanDialog QTableView {
    background: #202126; alternate-background-color: #292b32; color: #e8ebf2; gridline-color: #596273;
    selection-background-color: #34597a; selection-color: #ffffff;
}
QDialog#demoOverallMeanDialog QHeaderView::section { background: #30323a; color: #e8ebf2; padding: 7px; }
QDialog#demoOverallMeanDialog QTableCornerButton::section { background: #30323a; border: none; }
QDialog#demoOverallMeanDialog QTableView::item:alternate { background: #292b32; }
QDialog#demoOverallMeanDialog QTableView::item:selected { background: #34597a; color: #ffffff; }
)QSS";

const char *const DIALOG_LIGHT = R"QSS(
QDialog#demoOverallMeanDialog { background: #ffffff; color: #1e1e1e; }
QDialog#demoOverallMeanDialog QPushButton {
    background: #ffffff; border: 1px solid #8b99a8; border-radius: 8px; padding: 7px 16px; color: #1e1e1e;
}
QDialog#demoOverallMeanDialog QPushButton:hover { background: #eef5fb; border: 1px solid #0070c0; }
QDialog#demoOverallMeanDialog QTableView {
    background: #ffffff; alternate-background-color: #f3f7fb; color: #1e1e1e; gridline-color: #d6dde5;
    selection-background-color: #cfe3f3; selection-color: #1e1e1e;
}
QDialog#demoOverallMeanDialog QHeaderView::section { background: #e8f1f8; color: #405064; padding: 7px; }
QDialog#demoOverallMeanDialog QTableCornerButton::section { background: #e8f1f8; border: none; }
QDialog#demoOverallMeanDialog QTableView::item:alternate { background: #f3f7fb; }
QDialog#demoOverallMeanDialog QTableView::item:selected { background: #cfe3f3; color: #1e1e1e; }
)QSS";

const char *const DIALOG_AQUA = R"QSS(
QDialog#demoOverallMeanDialog { background: #06356f; color: #ffffff; }
QDialog#demoOverallMeanDialog QPushButton {
    background: rgba(0,35,90,220); border: 1px solid #9ed6ee; border-radius: 8px; padding: 7px 16px; color: #ffffff;
}
QDialog#demoOverallMeanDialog QPushButton:hover { background: rgba(0,112,192,160); border: 1px solid #ffffff; }
QDialog#demoOverallMeanDialog QTableView {
    background: #06356f; alternate-background-color: #07549a; color: #ffffff; gridline-color: #9ed6ee;
    selection-background-color: #0070c0; selection-color: #ffffff;
}
QDialog#demoOverallMeanDialog QHeaderView::section { background: #0070c0; color: #ffffff; padding: 7px; }
QDialog#demoOverallMeanDialog QTableCornerButton::section { background: #0070c0; border: none; }
QDialog#demoOverallMeanDialog QTableView::item:alternate { background: #07549a; }
QDialog#demoOverallMeanDialog QTableView::item:selected { background: #0070c0; color: #ffffff; }
)QSS";

const QString WINDOW = QStringLiteral("QWidget#demoScreen");

QString expand(const char *rules)
{
    QString text = QString::fromUtf8(rules);
    text.replace(QLatin1String("@D"), WINDOW);
    text.replace(QLatin1String("@L"), theme_override_prefix(ThemeName::LIGHT));
    text.replace(QLatin1String("@A"), theme_override_prefix(ThemeName::AQUA));
    text.replace(QLatin1String("@C"), WINDOW + QStringLiteral(" QFrame#demoChartPanel"));
    return text;
}

} // namespace

QString theme_override_prefix(ThemeName theme)
{
    return WINDOW + QStringLiteral("[demoTheme=\"%1\"]").arg(value_text(theme));
}

QStringList japanese_ui_fonts()
{
    return { QStringLiteral("Yu Gothic UI"), QStringLiteral("Meiryo UI"),
        QStringLiteral("BIZ UDPGothic"), QStringLiteral("Noto Sans CJK JP") };
}

namespace {

// In Japanese every element of the window (and the dialogs it parents) takes the Japanese
// families from the sheet. A widget the sheet sizes keeps the families it was polished under,
// not the window font's, so without this its Latin letters and digits would stay in the
// English family beside kana from another.
QString language_font_rules()
{
    QStringList quoted;
    for (const QString &family : japanese_ui_fonts())
        quoted << u'"' + family + u'"';
    const QString japanese = WINDOW + QStringLiteral("[demoLanguage=\"Japanese\"]");
    return QStringLiteral("%1 QWidget { font-family: %2; }\n").arg(japanese, quoted.join(u", "));
}

} // namespace

QString demo_window_stylesheet()
{
    // The chart rules come last: they also outrank the overrides by specificity, and equal
    // rules (the panel's catch-all text colour) then fall to them by order.
    return expand(DARK_RULES) + expand(LIGHT_RULES) + expand(AQUA_RULES) + expand(CHART_RULES)
        + language_font_rules();
}

QString checkbox_glyph_stylesheet(const QString &icons_dir)
{
    // The group list is a list view over its own model; the others are list widgets.
    static const char *const lists[] = { "QListView#demoGroupSelectionList",
        "QListWidget#demoPreparedRowsList", "QListWidget#demoProcessedRowsList" };
    const QString light = theme_override_prefix(ThemeName::LIGHT);
    QString rules;
    for (const char *list : lists) {
        const QString selector = QStringLiteral(" %1::indicator:checked").arg(QLatin1String(list));
        rules += WINDOW + selector
            + QStringLiteral(" { image: url(\"%1/check_mark_dark.svg\"); }\n").arg(icons_dir);
        rules += light + selector
            + QStringLiteral(" { image: url(\"%1/check_mark_light.svg\"); }\n").arg(icons_dir);
    }
    return rules;
}

QString table_dialog_stylesheet(ThemeName theme)
{
    switch (theme) {
    case ThemeName::LIGHT:
        return QString::fromUtf8(DIALOG_LIGHT);
    case ThemeName::AQUA:
        return QString::fromUtf8(DIALOG_AQUA);
    case ThemeName::DARK:
        break;
    }
    return QString::fromUtf8(DIALOG_DARK);
}

namespace {

// Rewrites every match of `pattern` in the sheet; `rewrite` gets the match and returns its text.
template <typename Rewrite>
QString rewrite_matches(const QString &sheet, const QRegularExpression &pattern, Rewrite rewrite)
{
    QString out;
    out.reserve(sheet.size() + 64);
    qsizetype last = 0;
    for (auto it = pattern.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(sheet).mid(last, match.capturedStart() - last);
        out += rewrite(match);
        last = match.capturedEnd();
    }
    out += QStringView(sheet).mid(last);
    return out;
}

// Rewrites every font size of the sheet; `rewrite` gets the size and returns its new text.
template <typename Rewrite> QString rewrite_font_sizes(const QString &sheet, Rewrite rewrite)
{
    static const QRegularExpression font_size(QStringLiteral(R"(font-size:\s*([\d.]+)px)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return rewrite_matches(sheet, font_size, [&](const QRegularExpressionMatch &match) {
        // Digits of any script count; they are read by their value.
        QString number;
        for (const char32_t c : match.capturedView(1).toUcs4())
            number += c == U'.' ? QChar(u'.') : QChar(char16_t(u'0' + QChar::digitValue(c)));
        bool ok = false;
        const double size = number.toDouble(&ok);
        if (!ok) // "1.2.3px" is no size; left as written
            return match.captured(0);
        return QStringLiteral("font-size: ") + rewrite(size) + QStringLiteral("px");
    });
}

} // namespace

QString scale_stylesheet_fonts(const QString &sheet, double factor)
{
    return rewrite_font_sizes(
        sheet, [factor](double size) { return QString::number(size * factor, 'f', 2); });
}

QString scale_text_lengths(const QString &sheet, double factor)
{
    static const QRegularExpression length(QStringLiteral(R"((?<![\d.])(\d+(?:\.\d+)?)tpx)"));
    const double grow = std::max(1.0, factor);
    return rewrite_matches(sheet, length, [grow](const QRegularExpressionMatch &match) {
        return QString::number(std::nearbyint(match.captured(1).toDouble() * grow), 'f', 0)
            + QStringLiteral("px");
    });
}

QString whole_pixel_font_sizes(const QString &sheet)
{
    return rewrite_font_sizes(
        sheet, [](double size) { return QString::number(std::nearbyint(size), 'f', 0); });
}

} // namespace norvessa
