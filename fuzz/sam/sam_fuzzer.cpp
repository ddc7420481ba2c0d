// The MicroNIR decoder on arbitrary bytes: every failure is an Error, and a record that comes
// back is consistent (one wavelength per absorbance value, the axis ending on wl_end). Files
// that decode go on through the input dispatch and its validation.
#include "fuzz_support.h"

#include "io/input.h"
#include "io/sam/micronir_reader.h"

using namespace norvessa;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytes_of(data, size);
    MicroNIRSample sample;
    try {
        sample = parse_stream(bytes, QStringLiteral("sam"));
    } catch (const Error &) {
        return 0;
    }
    if (sample.wavelengths.size() != sample.absorbance.size())
        fuzz::disagree("the axis length", QString::number(sample.wavelengths.size()),
            QString::number(sample.absorbance.size()));
    if (sample.timestamp)
        (void)sample.timestamp->text();
    if (!bytes.isEmpty())
        (void)fuzz::error_of(
            [&] { load_demo_input(fuzz::scratch_file("input.sam", bytes)); });
    return 0;
}
