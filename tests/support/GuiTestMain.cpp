#include "tests/support/RuntimeFolder.h"

#include <QApplication>

#include <gtest/gtest.h>

// Widgets need an application object; the tests run on the offscreen platform unless the
// environment says otherwise.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const corvale::test::RuntimeFolder runtime;
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
