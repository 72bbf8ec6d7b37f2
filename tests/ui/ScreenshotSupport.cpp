#include "ScreenshotSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QPixmap>
#include <QSet>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int FewestColours = 8;

} // namespace

QStringList UnnamedFocusableObjects(QWidget *window)
{
    QStringList unnamed;
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(window);
    if (!root)
        return unnamed;
    // Grids hold a cell interface for each cell: the first rows tell as much as all of them.
    constexpr int childrenLooked = 200;
    std::vector<std::pair<QAccessibleInterface *, QString>> pending{{root, QString()}};
    while (!pending.empty()) {
        auto [interface, path] = pending.back();
        pending.pop_back();
        if (!interface || !interface->isValid())
            continue;
        const QAccessible::State state = interface->state();
        if (state.invisible || state.offscreen)
            continue;
        QString where = path;
        if (QObject *object = interface->object(); object && !object->objectName().isEmpty())
            where = object->objectName();
        // A name of punctuation alone ("...") says as little as none. A label without text
        // (a status not yet shown) has nothing to read, whatever it is called.
        const QString text = interface->text(QAccessible::Name);
        const bool saysSomething =
            std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
        const bool emptyLabel =
            interface->role() == QAccessible::StaticText && text.trimmed().isEmpty();
        // Buttons a user reaches with the screen reader's own keys count even without focus.
        const QAccessible::Role role = interface->role();
        const bool button = role == QAccessible::Button || role == QAccessible::ButtonMenu ||
                            role == QAccessible::ButtonDropDown || role == QAccessible::CheckBox ||
                            role == QAccessible::RadioButton;
        if ((state.focusable || button) && !saysSomething && !emptyLabel)
            unnamed << QString("%1 (role 0x%2, %3)")
                           .arg(where)
                           .arg(interface->role(), 0, 16)
                           .arg(interface->object()
                                    ? interface->object()->metaObject()->className()
                                    : "no object");
        const int count = std::min(interface->childCount(), childrenLooked);
        for (int index = 0; index < count; ++index)
            pending.emplace_back(interface->child(index), where);
    }
    return unnamed;
}

void SaveScreenshot(QWidget *widget, const QString &name)
{
    if (widget) {
        const QStringList unnamed = UnnamedFocusableObjects(widget);
        if (!unnamed.isEmpty())
            ADD_FAILURE() << name.toStdString() << ": focusable objects without an accessible "
                          << "name: " << unnamed.join(", ").toStdString();
    }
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
