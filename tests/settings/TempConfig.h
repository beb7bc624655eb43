#pragma once
// Tests that touch the native settings run with the user's config folder moved into a
// temporary folder, set before the first QSettings use, so the real settings are never read
// or written.
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

#define KRN_TEMP_CONFIG_MAIN(TestClass)                                                       \
    int main(int argc, char** argv)                                                            \
    {                                                                                          \
        QTemporaryDir configHome;                                                              \
        if (!configHome.isValid())                                                             \
            return 1;                                                                          \
        qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());                           \
        QApplication app(argc, argv);                                                          \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                               \
        TestClass tc(configHome.path());                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                             \
        return QTest::qExec(&tc, argc, argv);                                                  \
    }
