#include "TestSupport.h"
#include "UWindowTexts.h"

#include <QApplication>
#include <QFont>
#include <gtest/gtest.h>

// Widgets need one application object for the whole run, on the offscreen platform, with the
// fonts every machine that draws the program's pictures has, and the program's own English
// (the singular forms of counting texts).
int main(int argc, char **argv)
{
    PrepareTestEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName("Tarvelox");
    QApplication::setFont(QFont("DejaVu Sans", 9));
    InstallProgramTranslations(application);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    CleanTestEnvironment();
    return result;
}
