#include "ScreenshotSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QSet>
#include <QTabBar>
#include <QTextDocument>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr int FewestColours = 8;

// Calls visit for each object of the window's accessible tree, as a screen reader walks it, with
// the objectName of the object or of its nearest named parent. Widgets count whether they show
// or not (pages of a stack, tabs not in front, controls a kind of page hides), those of other
// windows (a drop-down's list, a dialog) do not. Parts that are no widgets (grid cells, tabs,
// menu items) count where they show; a grid tells as much by its first rows as by all of them.
void walkAccessible(QWidget *window,
                    const std::function<void(QAccessibleInterface &, const QString &)> &visit)
{
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(window);
    if (!root)
        return;
    constexpr int childrenLooked = 200;
    std::vector<std::pair<QAccessibleInterface *, QString>> pending{{root, QString()}};
    while (!pending.empty()) {
        auto [interface, path] = pending.back();
        pending.pop_back();
        if (!interface || !interface->isValid())
            continue;
        QObject *object = interface->object();
        auto *widget = qobject_cast<QWidget *>(object);
        if (widget) {
            if (widget->window() != window)
                continue;
        } else {
            const QAccessible::State state = interface->state();
            if (state.invisible || state.offscreen)
                continue;
        }
        QString where = path;
        if (object && !object->objectName().isEmpty())
            where = object->objectName();
        visit(*interface, where);
        const int count = std::min(interface->childCount(), childrenLooked);
        for (int index = 0; index < count; ++index)
            pending.emplace_back(interface->child(index), where);
    }
}

// What a label shows, as a screen reader that reads its text would say it.
QString shownText(const QLabel &label)
{
    QString text = label.text();
    if (label.textFormat() == Qt::RichText ||
        (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    // A single "&" marks a shortcut letter and is not read; "&&" is one "&".
    QString read;
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (text[index] == '&') {
            if (index + 1 < text.size() && text[index + 1] == '&')
                read += '&';
            ++index;
            if (index < text.size() && text[index] != '&')
                read += text[index];
            continue;
        }
        read += text[index];
    }
    return read;
}

} // namespace

QStringList UnnamedFocusableObjects(QWidget *window)
{
    QStringList unnamed;
    walkAccessible(window, [&unnamed](QAccessibleInterface &interface, const QString &where) {
        // A name of punctuation alone ("...") says as little as none. A label without text
        // (a status not yet shown) has nothing to read, whatever it is called, and a tab bar
        // without tabs (the open windows' before any opens) nothing to choose from.
        const QString text = interface.text(QAccessible::Name);
        const bool saysSomething =
            std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
        const auto *tabs = qobject_cast<const QTabBar *>(interface.object());
        const bool emptyLabel =
            (interface.role() == QAccessible::StaticText && text.trimmed().isEmpty()) ||
            (tabs && tabs->count() == 0);
        // Buttons a user reaches with the screen reader's own keys count even without focus.
        const QAccessible::Role role = interface.role();
        const bool button = role == QAccessible::Button || role == QAccessible::ButtonMenu ||
                            role == QAccessible::ButtonDropDown || role == QAccessible::CheckBox ||
                            role == QAccessible::RadioButton;
        if ((interface.state().focusable || button) && !saysSomething && !emptyLabel)
            unnamed << QString("%1 (role 0x%2, %3)")
                           .arg(where)
                           .arg(interface.role(), 0, 16)
                           .arg(interface.object() ? interface.object()->metaObject()->className()
                                                   : "no object");
    });
    return unnamed;
}

QStringList LabelsHidingTheirText(QWidget *window)
{
    QStringList hiding;
    walkAccessible(window, [&hiding](QAccessibleInterface &interface, const QString &where) {
        const auto *label = qobject_cast<const QLabel *>(interface.object());
        // A caption names its buddy control; what it says is the control's name. A label
        // without a name of its own is read by its text.
        if (!label || label->buddy() || label->accessibleName().isEmpty())
            return;
        const QString shown = shownText(*label);
        if (shown.isEmpty() || interface.text(QAccessible::Name) == shown ||
            interface.text(QAccessible::Description) == shown)
            return;
        hiding << QString("%1 shows \"%2\" but is read as \"%3\"")
                      .arg(where, shown, interface.text(QAccessible::Name));
    });
    return hiding;
}

void SaveScreenshot(QWidget *widget, const QString &name)
{
    if (widget) {
        const QStringList unnamed = UnnamedFocusableObjects(widget);
        if (!unnamed.isEmpty())
            ADD_FAILURE() << name.toStdString() << ": focusable objects without an accessible "
                          << "name: " << unnamed.join(", ").toStdString();
        const QStringList hiding = LabelsHidingTheirText(widget);
        if (!hiding.isEmpty())
            ADD_FAILURE() << name.toStdString() << ": labels a screen reader does not read: "
                          << hiding.join("; ").toStdString();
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
