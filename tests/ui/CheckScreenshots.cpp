#include "ScreenshotSupport.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

// check_screenshots FOLDER NAME...: every FOLDER/NAME.png must exist and show a window. Prints
// each problem and exits with 1 when there is one.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: check_screenshots FOLDER NAME...\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    int problems = 0;
    for (int index = 2; index < argc; ++index) {
        const QString fileName = folder.filePath(QString::fromLocal8Bit(argv[index]) + ".png");
        const QString problem = CheckScreenshot(fileName);
        if (problem.isEmpty())
            continue;
        ++problems;
        std::fprintf(stderr, "%s: %s\n", qPrintable(fileName), qPrintable(problem));
    }
    std::printf("%d screenshots checked, %d problem(s)\n", argc - 2, problems);
    return problems == 0 ? 0 : 1;
}
