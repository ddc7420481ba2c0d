// The watch on a part's bytes before the XML reader sees them: which bound a stretch of XML
// passes must not depend on where the chunks it arrives in are cut.
#include "io/xlsx/xlsx_part_xml.h"

#include <gtest/gtest.h>

#include <string>

namespace norvessa {
namespace {

using Overrun = XmlTokenGuard::Overrun;

Overrun scanned(const std::string &xml, size_t chunk)
{
    XmlTokenGuard guard(16, 16); // tags and texts of at most 16 bytes
    for (size_t at = 0; at < xml.size(); at += chunk)
        if (const Overrun o = guard.scan(xml.data() + at, std::int64_t(std::min(chunk, xml.size() - at)));
            o != Overrun::None)
            return o;
    return Overrun::None;
}

TEST(XmlTokenGuard, FindsTheBoundPassedWhereverTheChunksAreCut)
{
    const struct
    {
        const char *xml;
        Overrun passed;
    } cases[] = {
        { "<sst count=\"12\"><si><t>0123456789abcdef</t></si></sst>", Overrun::None },
        { "<si><t>0123456789abcdefg</t></si>", Overrun::Text },
        { "<si attribute=\"1\"/>", Overrun::Tag },
        // '>' in a quoted value does not end the tag; a quote in text or a comment starts nothing.
        { "<a b='>>>>>>>>>>'/>", Overrun::Tag },
        { "<a>don't</a><b>\"</b><!-- ' --><c/>", Overrun::None },
        // A tag counts from its '<' to its '>'.
        { "<abcdefghijklmn>", Overrun::None },
        { "<abcdefghijklmno>", Overrun::Tag },
        // Comments, CDATA and instructions end only at their own markers, and their insides
        // count as text (the delimiters do not).
        { "<!--a>b--><x/>", Overrun::None },
        { "<!-- a > b -- c > d! -->", Overrun::Text },
        { "<!--0123456789abcdef-->", Overrun::None },
        { "<!--0123456789abcdefg-->", Overrun::Text },
        { "<!--0123456789abcde--->", Overrun::None },
        { "<!--0123456789abcdef--->", Overrun::Text },
        { "<![CDATA[a>b]]><x/>", Overrun::None },
        { "<![CDATA[ ]] > ] ]> x ]] >...]]>", Overrun::Text },
        { "<![CDATA[0123456789abcdef]]>", Overrun::None },
        { "<![CDATA[0123456789abcdefg]]>", Overrun::Text },
        { "<?pi a>b?><x/>", Overrun::None },
        { "<?pi a > b ? > c d ?" "?>", Overrun::Text },
        { "<?0123456789abcdef?>", Overrun::None },
        { "<?0123456789abcdefg?>", Overrun::Text },
        // A declaration other than those is a tag (a document type, refused later anyway).
        { "<!DOCTYPE html>", Overrun::None },
        { "<!DOCTYPE html SYSTEM 'x'>", Overrun::Tag },
    };
    for (const auto &c : cases)
        for (const size_t chunk : { size_t(1), size_t(2), size_t(3), size_t(1000) })
            EXPECT_EQ(scanned(c.xml, chunk), c.passed) << c.xml << " in chunks of " << chunk;
}

} // namespace
} // namespace norvessa
