#pragma once

#include <QString>
#include <vector>

namespace norvessa {

// One English message pattern of the readers, the workflow or the file system, with its
// Japanese. Placeholders are named fields in braces; each stands for the text the English
// message carries there (a file name, a row number, a group name …) and is copied into the
// Japanese as it stands. {what}, {reason} and {sheets} hold phrases of their own, which are
// translated in turn where the phrase table knows them.
struct MessageTranslation
{
    const char *english;
    const char *japanese;
};

// The sentences and the phrases set into them, in matching order (the first pattern that
// matches a message wins, so a specific sentence stands before a general one).
const std::vector<MessageTranslation> &message_sentences();
const std::vector<MessageTranslation> &message_phrases();

// The Japanese of one English failure message, its values filled in exactly as in English;
// empty when no pattern matches the whole message.
QString japanese_message(const QString &english);

} // namespace norvessa
