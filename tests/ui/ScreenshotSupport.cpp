#include "ScreenshotSupport.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

void SaveScreenshot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("TARVELOX_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    // Pending layout and paint work first, so the picture shows the widget as the user would.
    QApplication::processEvents();
    const QString fileName = QDir(folder).filePath(name + ".png");
    if (!QDir().mkpath(folder) || !widget->grab().save(fileName))
        ADD_FAILURE() << "cannot write the screenshot " << fileName.toStdString();
}
