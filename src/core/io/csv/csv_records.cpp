/*
 * Supplies the errors for records over the limits and the byte count that holds decoded text to
 * the same limit as raw bytes.
 */
#include "io/csv/csv_records.h"

#include "util/error.h"

namespace norvessa::csv {

void fail_too_many_fields()
{
    // The message spells the limit out, so changing the constant alone stops the build.
    static_assert(MAX_RECORD_FIELDS == 262'144);
    throw Error(QStringLiteral(
        "The CSV file holds a record of more than 262,144 fields, more than Norvessa opens."));
}

void fail_record_too_long()
{
    // Shifting by 20 turns bytes into MiB.
    throw Error(QStringLiteral("The CSV file holds a record longer than %1 MiB (a quote left "
                               "open, perhaps), more than Norvessa opens.")
                    .arg(MAX_RECORD_BYTES >> 20));
}

qsizetype utf8_length(const char16_t *p, qsizetype n)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        // A surrogate pair takes four bytes, two for each half.
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : (c >= 0xD800 && c < 0xE000) ? 2 : 3;
    }
    return bytes;
}

} // namespace norvessa::csv
