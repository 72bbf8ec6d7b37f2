#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

class QWidget;

// What a screen reader would meet without a name in the window: each object a user can focus
// that has no accessible name, as "<objectName or the nearest named parent's> (role 0x..)".
// Every widget of the window counts, also those on pages and tabs not showing.
QStringList UnnamedFocusableObjects(QWidget *window);
// Labels that show a value a screen reader does not read: a label that names no buddy control
// and has an accessible name of its own that differs from the text it shows, without that
// text as its description. Every label of the window counts, as above.
QStringList LabelsHidingTheirText(QWidget *window);

// The pictures of the program's windows that scripts/screenshots collects. When the variable
// TARVELOX_SCREENSHOT_DIR names a folder, SaveScreenshot writes <folder>/<name>.png of the
// widget as drawn at the size the test gave it; otherwise it does nothing. A picture that
// cannot be written fails the test. Either way every window drawn is a window a screen reader
// must be able to use: an object it can focus without an accessible name, or a label hiding
// its text, fails the test.
void SaveScreenshot(QWidget *widget, const QString &name);

// The number of distinct colours of an image, counted up to the limit.
int CountColours(const QImage &image, int limit = 64);
// An empty text when the file is a picture with more than a few colours (a window, not a blank
// or single-colour area); otherwise what is wrong with it.
QString CheckScreenshot(const QString &fileName);
