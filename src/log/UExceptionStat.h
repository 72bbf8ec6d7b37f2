#pragma once

#include "ULog.h"

#include <functional>
#include <memory>
#include <string>

// The error memory log of window mode: collects error lines of "Global" so that a run can show
// them once at its end.
class TExceptionStat
{
public:
    // Shows an error message to the user; the window path installs a dialog, a command-line run
    // and the tests leave it empty (nothing is shown, nothing waits).
    using ErrorDialog = std::function<void(const std::string &message)>;

    static void Init();
    static void Done();
    static bool HasException();
    static void Clear();
    // Shows the error dialog with the message when the error memory log holds text, then
    // clears it.
    static void ReportIfAny(const std::string &message);
    static std::string GetText();

    static void SetErrorDialog(ErrorDialog dialog);
    static void ShowError(const std::string &message);

private:
    static inline std::unique_ptr<TMemoryLogAppender> m_appender;
    static inline ErrorDialog m_errorDialog;
};
