#pragma once

#include <QMainWindow>

#include <functional>
#include <string>

// The main window of the interactive program.
class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
};

// Runs the window loop with the main window until it closes. An exception that escapes the
// handling of a window message goes to the handler, and the program goes on.
using TExceptionHandler = std::function<void(const std::string &message)>;
int RunMainWindow(const std::string &executablePath, TExceptionHandler handler);
