#pragma once

class QLabel;

namespace norvessa {

// Makes `label` a status a screen reader announces: it shows to the accessibility tree as an
// alert, and each announce_alert() shows it anew, which a listener hears as the alert coming up
// (the platform bridge passes on no alert event of its own).
void mark_as_alert(QLabel *label);
void announce_alert(QLabel *label);

} // namespace norvessa
