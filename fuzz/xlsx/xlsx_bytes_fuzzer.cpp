// The XLSX route from raw bytes: whatever the file holds (a damaged archive, lying sizes,
// broken parts), reading it as a vendor table ends in a table or an Error, in bounded time and
// memory, and the same one whether the sheet is streamed into the table or read as a grid.
#include "fuzz_support.h"

#include "io/vendor_table.h"
#include "io/xlsx/xlsx_reader.h"

using namespace norvessa;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::scratch_file("book.xlsx", fuzz::bytes_of(data, size));
    // The table streamed from the sheet and the one parsed from the sheet's whole grid agree.
    const fuzz::Outcome streamed = fuzz::outcome_of([&] { return load_vendor_spectral_table(path); });
    const fuzz::Outcome grid = fuzz::outcome_of([&] {
        return parse_vendor_spectral_table(read_xlsx_active_sheet(path), QStringLiteral("book.xlsx"));
    });
    fuzz::expect_same(streamed, grid, "the streamed sheet and its grid");
    return 0;
}
