#include "app/spectro_app.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// UI tests run offscreen with a throw-away settings store and state folder, under the real
// application object, so its style and keyboard rule are in force as in the program.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_STATE_HOME", (home.path() + "/state").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    ::testing::InitGoogleTest(&argc, argv);
    norvessa::SpectroApp app(argc, argv);
    return RUN_ALL_TESTS();
}
