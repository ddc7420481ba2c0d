#include "app/spectro_app.h"
#include "config/settings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <memory>

namespace {

QSettings *open_store()
{
    return new QSettings(
        QSettings::NativeFormat, QSettings::UserScope, norvessa::ORG_NAME, norvessa::APP_NAME);
}

// Every test starts from the store as the application object left it, as it does when ctest
// runs the test in a process of its own: a language or text scale one test leaves stored would
// otherwise shape the windows of the tests after it.
class FreshStoreBeforeEachTest : public ::testing::EmptyTestEventListener
{
public:
    FreshStoreBeforeEachTest()
    {
        const std::unique_ptr<QSettings> store(open_store());
        for (const QString &key : store->allKeys())
            start_[key] = store->value(key);
    }

private:
    void OnTestStart(const ::testing::TestInfo &) override
    {
        const std::unique_ptr<QSettings> store(open_store());
        store->clear();
        for (auto it = start_.cbegin(); it != start_.cend(); ++it)
            store->setValue(it.key(), it.value());
        store->sync();
    }

    QVariantMap start_;
};

} // namespace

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
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStoreBeforeEachTest);
    return RUN_ALL_TESTS();
}
