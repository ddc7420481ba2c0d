#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace norvessa {

// The help site's base address. It ends with a slash so that every anchor path can be appended
// to it directly.
inline const QString HELP_BASE_URL = QStringLiteral("https://help.norvessa.com/preview/");

// One help topic: the title heads its dialog and names it on the info button; the body is
// paragraphs separated by one empty line; help_path is relative to HELP_BASE_URL (empty: the
// base address itself).
struct DemoInfoTopic
{
    QString key;
    QString title;
    QString body;
    QString help_path;

    // The base address followed directly by the anchor path.
    QString help_url() const { return HELP_BASE_URL + help_path; }
};

// The topic keys, in the order of the route.
inline const QStringList DEMO_INFO_TOPIC_KEYS
    = { QStringLiteral("introduction"), QStringLiteral("input"), QStringLiteral("recipe"),
          QStringLiteral("aquagram"), QStringLiteral("results"), QStringLiteral("intervals"),
          QStringLiteral("spectra"), QStringLiteral("exports") };

// The English topic; for "Japanese" the same topic with the Japanese title and body (key and
// help path unchanged). An unknown key gives a topic with that key and empty texts.
DemoInfoTopic demo_info_topic(const QString &key, const QString &language);

// Hands an address to the desktop's browser. Nothing else in the program reaches the network,
// and a browser that fails to open is not reported.
void open_help_address(const QString &address);

} // namespace norvessa
