#include "widgets/group_name_order.h"

#include "util/parallel_tasks.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>

namespace norvessa {

namespace {

// The characters whose full case folding is more than one character (Unicode 14
// CaseFolding.txt, status F), by code point; listed with Python's str.casefold over every code
// point. QString::toCaseFolded applies the simple folding
// only, which keeps "ß" apart from "ss".
struct FullFolding
{
    char32_t code;
    const char32_t *folded;
};
// clang-format off
constexpr FullFolding FULL_FOLDINGS[] = {
    { 0x00DF, U"\u0073\u0073" }, { 0x0130, U"\u0069\u0307" }, { 0x0149, U"\u02BC\u006E" },
    { 0x01F0, U"\u006A\u030C" }, { 0x0390, U"\u03B9\u0308\u0301" },
    { 0x03B0, U"\u03C5\u0308\u0301" }, { 0x0587, U"\u0565\u0582" }, { 0x1E96, U"\u0068\u0331" },
    { 0x1E97, U"\u0074\u0308" }, { 0x1E98, U"\u0077\u030A" }, { 0x1E99, U"\u0079\u030A" },
    { 0x1E9A, U"\u0061\u02BE" }, { 0x1E9E, U"\u0073\u0073" }, { 0x1F50, U"\u03C5\u0313" },
    { 0x1F52, U"\u03C5\u0313\u0300" }, { 0x1F54, U"\u03C5\u0313\u0301" },
    { 0x1F56, U"\u03C5\u0313\u0342" }, { 0x1F80, U"\u1F00\u03B9" }, { 0x1F81, U"\u1F01\u03B9" },
    { 0x1F82, U"\u1F02\u03B9" }, { 0x1F83, U"\u1F03\u03B9" }, { 0x1F84, U"\u1F04\u03B9" },
    { 0x1F85, U"\u1F05\u03B9" }, { 0x1F86, U"\u1F06\u03B9" }, { 0x1F87, U"\u1F07\u03B9" },
    { 0x1F88, U"\u1F00\u03B9" }, { 0x1F89, U"\u1F01\u03B9" }, { 0x1F8A, U"\u1F02\u03B9" },
    { 0x1F8B, U"\u1F03\u03B9" }, { 0x1F8C, U"\u1F04\u03B9" }, { 0x1F8D, U"\u1F05\u03B9" },
    { 0x1F8E, U"\u1F06\u03B9" }, { 0x1F8F, U"\u1F07\u03B9" }, { 0x1F90, U"\u1F20\u03B9" },
    { 0x1F91, U"\u1F21\u03B9" }, { 0x1F92, U"\u1F22\u03B9" }, { 0x1F93, U"\u1F23\u03B9" },
    { 0x1F94, U"\u1F24\u03B9" }, { 0x1F95, U"\u1F25\u03B9" }, { 0x1F96, U"\u1F26\u03B9" },
    { 0x1F97, U"\u1F27\u03B9" }, { 0x1F98, U"\u1F20\u03B9" }, { 0x1F99, U"\u1F21\u03B9" },
    { 0x1F9A, U"\u1F22\u03B9" }, { 0x1F9B, U"\u1F23\u03B9" }, { 0x1F9C, U"\u1F24\u03B9" },
    { 0x1F9D, U"\u1F25\u03B9" }, { 0x1F9E, U"\u1F26\u03B9" }, { 0x1F9F, U"\u1F27\u03B9" },
    { 0x1FA0, U"\u1F60\u03B9" }, { 0x1FA1, U"\u1F61\u03B9" }, { 0x1FA2, U"\u1F62\u03B9" },
    { 0x1FA3, U"\u1F63\u03B9" }, { 0x1FA4, U"\u1F64\u03B9" }, { 0x1FA5, U"\u1F65\u03B9" },
    { 0x1FA6, U"\u1F66\u03B9" }, { 0x1FA7, U"\u1F67\u03B9" }, { 0x1FA8, U"\u1F60\u03B9" },
    { 0x1FA9, U"\u1F61\u03B9" }, { 0x1FAA, U"\u1F62\u03B9" }, { 0x1FAB, U"\u1F63\u03B9" },
    { 0x1FAC, U"\u1F64\u03B9" }, { 0x1FAD, U"\u1F65\u03B9" }, { 0x1FAE, U"\u1F66\u03B9" },
    { 0x1FAF, U"\u1F67\u03B9" }, { 0x1FB2, U"\u1F70\u03B9" }, { 0x1FB3, U"\u03B1\u03B9" },
    { 0x1FB4, U"\u03AC\u03B9" }, { 0x1FB6, U"\u03B1\u0342" }, { 0x1FB7, U"\u03B1\u0342\u03B9" },
    { 0x1FBC, U"\u03B1\u03B9" }, { 0x1FC2, U"\u1F74\u03B9" }, { 0x1FC3, U"\u03B7\u03B9" },
    { 0x1FC4, U"\u03AE\u03B9" }, { 0x1FC6, U"\u03B7\u0342" }, { 0x1FC7, U"\u03B7\u0342\u03B9" },
    { 0x1FCC, U"\u03B7\u03B9" }, { 0x1FD2, U"\u03B9\u0308\u0300" },
    { 0x1FD3, U"\u03B9\u0308\u0301" }, { 0x1FD6, U"\u03B9\u0342" },
    { 0x1FD7, U"\u03B9\u0308\u0342" }, { 0x1FE2, U"\u03C5\u0308\u0300" },
    { 0x1FE3, U"\u03C5\u0308\u0301" }, { 0x1FE4, U"\u03C1\u0313" }, { 0x1FE6, U"\u03C5\u0342" },
    { 0x1FE7, U"\u03C5\u0308\u0342" }, { 0x1FF2, U"\u1F7C\u03B9" }, { 0x1FF3, U"\u03C9\u03B9" },
    { 0x1FF4, U"\u03CE\u03B9" }, { 0x1FF6, U"\u03C9\u0342" }, { 0x1FF7, U"\u03C9\u0342\u03B9" },
    { 0x1FFC, U"\u03C9\u03B9" }, { 0xFB00, U"\u0066\u0066" }, { 0xFB01, U"\u0066\u0069" },
    { 0xFB02, U"\u0066\u006C" }, { 0xFB03, U"\u0066\u0066\u0069" },
    { 0xFB04, U"\u0066\u0066\u006C" }, { 0xFB05, U"\u0073\u0074" }, { 0xFB06, U"\u0073\u0074" },
    { 0xFB13, U"\u0574\u0576" }, { 0xFB14, U"\u0574\u0565" }, { 0xFB15, U"\u0574\u056B" },
    { 0xFB16, U"\u057E\u0576" }, { 0xFB17, U"\u0574\u056D" },
};
// clang-format on

// Appends the sort key of a group name: its full Unicode case folding as code points, so that
// names compare as their folded texts do, character by character.
void append_folded_key(const QString &name, std::u32string &keys)
{
    const qsizetype size = name.size();
    const QChar *chars = name.constData();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t code = chars[i].unicode();
        if (code < 0x80) { // most names are ASCII: no table to search
            keys += code >= 'A' && code <= 'Z' ? code + 32 : code;
            continue;
        }
        // Both halves are read before the index moves: the order in which function arguments
        // are evaluated is unspecified.
        if (chars[i].isHighSurrogate() && i + 1 < size && chars[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(chars[i], chars[i + 1]);
            ++i;
        }
        const auto found = std::lower_bound(std::begin(FULL_FOLDINGS), std::end(FULL_FOLDINGS),
            code, [](const FullFolding &entry, char32_t c) { return entry.code < c; });
        if (found != std::end(FULL_FOLDINGS) && found->code == code)
            keys += found->folded;
        else
            keys += QChar::toCaseFolded(code);
    }
}

// The groups by name, folded, keeping the input's order among equal names. The keys share one
// buffer: a million names sort without a million small strings.
// The first eight code points of a key, a byte each, in one number that orders as the keys do
// wherever two of them differ: a code point past 254 ends it as 255, which only a comparison
// of the whole keys can settle, as two equal numbers are.
std::uint64_t key_prefix(std::u32string_view key)
{
    std::uint64_t prefix = 0;
    for (size_t i = 0; i < 8; ++i) {
        const char32_t code = i < key.size() ? key[i] : 0;
        prefix = prefix << 8 | std::min<std::uint32_t>(code, 255);
        if (code >= 255) {
            prefix <<= 8 * (7 - i);
            break;
        }
    }
    return prefix;
}

} // namespace

std::vector<std::uint32_t> name_order(const QStringList &names)
{
    std::u32string keys;
    std::vector<size_t> starts;
    starts.reserve(size_t(names.size()) + 1);
    size_t characters = 0;
    for (const QString &name : names)
        characters += size_t(name.size());
    keys.reserve(characters + characters / 8); // a few fold to more than one character
    for (const QString &name : names) {
        starts.push_back(keys.size());
        append_folded_key(name, keys);
    }
    starts.push_back(keys.size());
    const std::u32string_view all(keys);
    const auto key
        = [&](std::uint32_t g) { return all.substr(starts[g], starts[g + 1] - starts[g]); };
    // Sorted as (prefix, group) pairs side by side in memory: most comparisons end at the
    // prefixes without reading the keys.
    struct Entry
    {
        std::uint64_t prefix;
        std::uint32_t group;
    };
    std::vector<Entry> entries(size_t(names.size()));
    for (std::uint32_t g = 0; g < entries.size(); ++g)
        entries[g] = { key_prefix(key(g)), g };
    const auto before = [&](const Entry &a, const Entry &b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        return key(a.group) < key(b.group);
    };
    // Long lists sort in runs on the pool's threads, merged pairwise; the runs and merges keep
    // equal names in the input's order as one stable sort would.
    constexpr size_t RUN = 1 << 16;
    const size_t runs = std::min<size_t>(size_t(task_threads()), (entries.size() + RUN - 1) / RUN);
    const auto at = [&entries](size_t i) { return entries.begin() + std::ptrdiff_t(i); };
    if (runs <= 1) {
        std::stable_sort(entries.begin(), entries.end(), before);
    } else {
        std::vector<size_t> bounds(runs + 1);
        for (size_t r = 0; r <= runs; ++r)
            bounds[r] = entries.size() * r / runs;
        run_in_parallel(int(runs), 0, [&](int r) {
            std::stable_sort(at(bounds[size_t(r)]), at(bounds[size_t(r) + 1]), before);
        });
        for (size_t width = 1; width < runs; width *= 2) {
            const int pairs = int((runs + 2 * width - 1) / (2 * width));
            run_in_parallel(pairs, 0, [&](int p) {
                const size_t first = size_t(p) * 2 * width;
                const size_t middle = std::min(first + width, runs);
                const size_t last = std::min(first + 2 * width, runs);
                if (middle < last)
                    std::inplace_merge(
                        at(bounds[first]), at(bounds[middle]), at(bounds[last]), before);
            });
        }
    }
    std::vector<std::uint32_t> order(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        order[i] = entries[i].group;
    return order;
}

} // namespace norvessa
