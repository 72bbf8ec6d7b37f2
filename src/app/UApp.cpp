/*
 * Holds the command line in static members and a single registered application object, and runs
 * either a command-line pass or the GUI. SetCommandLine stores argv; the constructor takes the
 * application name from the stored executable path. Run calls InitDefaults first. With parameters
 * it processes them and returns an exit code. Without them it enters GUI mode, where an
 * error-level file appender and exception statistics are set up around RunGUI and removed on both
 * normal and exceptional exit.
 */
#include "UApp.h"

#include "UAccessPoints.h"
#include "UEngineAccessPoints.h"
#include "UExceptionStat.h"
#include "UExceptions.h"
#include "UFileUtils.h"
#include "UStringUtils.h"
#include "USystemUtils.h"

#include <QLocale>
#include <QString>

#include <cstring>

#include <unistd.h>

TApp::TApp()
{
    // The name comes from the path stored by SetCommandLine, so that call must come first for the
    // name to follow the executable.
    std::string name = ExtractFileName(s_executablePath);
    // Only the exact ".exe" goes, so a program renamed with other letters keeps them.
    const size_t extension = name.find(".exe");
    // Only the first occurrence is erased, wherever it sits. For example, "tool.exe" becomes
    // "tool".
    if (extension != std::string::npos)
        name.erase(extension, 4);
    m_appName = name.empty() ? std::string("tarvelox") : name;
}

TApp::~TApp()
{
    // Only the registered instance clears the registration, so destroying another TApp leaves it
    // in place.
    if (s_instance == this) {
        s_instance = nullptr;
        TAccessPoints::Application = nullptr;
    }
}

void TApp::SetCommandLine(int argc, const char *const *argv)
{
    s_parameters.clear();
    // A null argv[0] leaves the path empty.
    s_executablePath = argc > 0 && argv[0] ? argv[0] : "";
    for (int i = 1; i < argc; ++i)
        s_parameters.emplace_back(argv[i]);
}

bool TApp::IsSecretParameterName(std::string_view name)
{
    // The match ignores case and looks for a substring, so "DbPassword" and "key_passphrase" both
    // count.
    const std::string lowered = LowerCase(name);
    return lowered.find("password") != std::string::npos ||
           lowered.find("passphrase") != std::string::npos;
}

void TApp::HideSecretParameters(int argc, char **argv)
{
    // The kernel shows the process's own argument bytes (/proc/<pid>/cmdline, ps): changing
    // them is the one way to take a value out of sight, as the mysql client does.
    for (int i = 1; i < argc; ++i) {
        char *argument = argv[i];
        char *separator = argument ? std::strchr(argument, '=') : nullptr;
        // Arguments without '=' are skipped. The name is the text before the first '='.
        if (!separator || !IsSecretParameterName(std::string_view(argument, separator - argument)))
            continue;
        // The value keeps its length in x's. For example, "password=abc" becomes "password=xxx".
        for (char *character = separator + 1; *character != '\0'; ++character)
            *character = 'x';
    }
}

const std::vector<std::string> &TApp::Parameters()
{
    return s_parameters;
}

const std::string &TApp::ExecutablePath()
{
    return s_executablePath;
}

bool TApp::HasCommandLine() const
{
    return !s_parameters.empty();
}

TApp &TApp::GetInstance()
{
    // Until an instance registers itself, every caller of GetInstance or AsApp gets this
    // exception.
    if (!s_instance)
        throw Exception("TApp not create.");
    return *s_instance;
}

TApp &TApp::AsApp()
{
    return GetInstance();
}

std::string TApp::ExceptionLogName() const
{
    // The window's "Open Exception File" looks in the product's folder; on a file system that
    // tells case apart, the lower-case executable name must not lead elsewhere.
    return SameText(m_appName, "Tarvelox") ? std::string("Tarvelox") : m_appName;
}

int TApp::Run()
{
    TLogger &global = TLog::GetLogger("Global");
    global.Debug("Start " + m_appName);
    InitDefaults();
    if (HasCommandLine()) {
        try {
            ProcessCommandLine();
        } catch (const std::exception &error) {
            global.Debug(error.what());
            // An exit code already set by ProcessCommandLine is kept; otherwise a failure reports
            // 2.
            if (m_exitCode == 0)
                m_exitCode = 2;
        }
        return m_exitCode;
    }
    m_isGUIMode = true;
    m_fileLogAppender = std::make_unique<TFileLogAppender>(GetExceptionLogFile(ExceptionLogName()));
    m_fileLogAppender->Level = TLogLevel::Error;
    global.AddAppender(m_fileLogAppender.get());
    TExceptionStat::Init();
    try {
        RunGUI();
    } catch (...) {
        global.RemoveAppender(m_fileLogAppender.get());
        m_fileLogAppender.reset();
        TExceptionStat::Done();
        throw;
    }
    global.RemoveAppender(m_fileLogAppender.get());
    m_fileLogAppender.reset();
    TExceptionStat::Done();
    return m_exitCode;
}

void TApp::HandleException(const std::string &message)
{
    TLog::GetLogger("Global").Error(message);
    if (m_isGUIMode)
        TExceptionStat::ShowError(message);
    // The statistics are cleared after each reported error, whether or not it was shown.
    TExceptionStat::Clear();
}

std::string TApp::GetSystemInfo() const
{
    const QLocale locale = QLocale::system();
    return GetOperatingSystemText() + "\r\nSystem Language: " +
           QLocale::languageToString(locale.language()).toStdString() +
           "\r\nSystem Decimal Separator: " + locale.decimalPoint().toStdString();
}

void TDataApp::InitDefaults()
{
    TEngineAccessPoints::MaxProgressStep = 1000;
}
