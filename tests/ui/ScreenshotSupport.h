#pragma once

#include <QString>

class QWidget;

// When TARVELOX_SCREENSHOT_DIR is set, grabs the widget as it is shown and writes
// <dir>/<name>.png (the folder is created); otherwise does nothing.
void SaveScreenshot(QWidget *widget, const QString &name);
