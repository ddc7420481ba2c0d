// The XLSX route from raw bytes: whatever the file holds (a damaged archive, lying sizes,
// broken parts), reading it and parsing its active sheet as a vendor table ends in a table
// or an Error, in bounded time and memory.
#include "fuzz_support.h"

#include "io/vendor_table.h"

using namespace norvessa;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::scratch_file("book.xlsx", fuzz::bytes_of(data, size));
    (void)fuzz::error_of([&] { load_vendor_spectral_table(path); });
    return 0;
}
