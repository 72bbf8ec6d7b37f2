#include "TestSupport.h"

#include <QApplication>
#include <QFont>
#include <gtest/gtest.h>

// Widgets need one application object for the whole run, on the offscreen platform.
int main(int argc, char **argv)
{
    PrepareTestEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The same face on every machine, so that layouts and screenshots look alike everywhere.
    QFont font = QApplication::font();
    font.setFamily("DejaVu Sans");
    QApplication::setFont(font);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    CleanTestEnvironment();
    return result;
}
