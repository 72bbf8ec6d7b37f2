#include "ScreenshotSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QPixmap>
#include <QSet>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

constexpr int FewestColours = 8;

} // namespace

void SaveScreenshot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("TARVELOX_SCREENSHOT_DIR");
    if (folder.isEmpty() || !widget)
        return;
    if (!QDir().mkpath(folder)) {
        ADD_FAILURE() << "cannot create the screenshot folder " << folder.toStdString();
        return;
    }
    widget->ensurePolished();
    if (QLayout *layout = widget->layout())
        layout->activate();
    QApplication::processEvents();
    const QString fileName = QDir(folder).filePath(name + ".png");
    if (!widget->grab().save(fileName, "PNG"))
        ADD_FAILURE() << "cannot write " << fileName.toStdString();
}

int CountColours(const QImage &image, int limit)
{
    QSet<QRgb> colours;
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            colours.insert(line[x]);
            if (colours.size() >= limit)
                return limit;
        }
    }
    return static_cast<int>(colours.size());
}

QString CheckScreenshot(const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        return "missing";
    const QImage image(fileName);
    if (image.isNull())
        return "not a readable picture";
    if (image.width() < 100 || image.height() < 50)
        return QString("only %1x%2 pixels").arg(image.width()).arg(image.height());
    const int colours = CountColours(image, FewestColours + 1);
    if (colours <= FewestColours)
        return QString("blank: %1 colours").arg(colours);
    return QString();
}
