#include "app/process_environment.h"

#include <QByteArray>
#include <QtGlobal>

namespace norvessa {

namespace {

void set_when_absent(const char *name, const char *value)
{
    if (!qEnvironmentVariableIsSet(name))
        qputenv(name, QByteArray(value));
}

} // namespace

void prepare_process_environment()
{
    for (const char *name : { "OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS",
             "VECLIB_MAXIMUM_THREADS", "NUMEXPR_NUM_THREADS" })
        set_when_absent(name, "1");
#if defined(Q_OS_LINUX)
    // X11 also under Wayland and WSLg, unless the user chose a platform.
    set_when_absent("QT_QPA_PLATFORM", "xcb");
#endif
}

} // namespace norvessa
