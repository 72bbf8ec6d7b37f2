#include "TestSupport.h"

#include <QApplication>
#include <gtest/gtest.h>

// Widgets need one application object for the whole run, on the offscreen platform.
int main(int argc, char **argv)
{
    PrepareTestEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    CleanTestEnvironment();
    return result;
}
