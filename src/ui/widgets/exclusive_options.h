#pragma once

class QAbstractButton;
class QWidget;

namespace norvessa {

// Exclusive choices as a screen reader should meet them: each option a radio button (checked
// when chosen, pressed to choose it) inside a group that carries the choice's name. Qt shows
// checkable buttons as unrelated check boxes.
void mark_exclusive_option(QAbstractButton *button);
void mark_option_group(QWidget *group);

} // namespace norvessa
