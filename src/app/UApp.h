#pragma once

#include "ULog.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The application object: one per process. It chooses between the unattended command-line run
// and the window, and owns the long-lived objects the rest of the program reaches through the
// process-wide access points.
class TApp
{
public:
    TApp();
    virtual ~TApp();
    TApp(const TApp &) = delete;
    TApp &operator=(const TApp &) = delete;

    // The process's parameters (without the program itself), recorded once by the entry point.
    static void SetCommandLine(int argc, const char *const *argv);
    // Overwrites, in place, the values of the parameters that carry a secret (a name holding
    // "password" or "passphrase", in any case) with "x", so that the process list of a
    // running job shows no password. Call it once the parameters are recorded.
    static void HideSecretParameters(int argc, char **argv);
    static bool IsSecretParameterName(std::string_view name);
    static const std::vector<std::string> &Parameters();
    static const std::string &ExecutablePath();

    virtual bool HasCommandLine() const;
    virtual void InitDefaults() {}
    // Fails with "TApp not create." when there is none.
    static TApp &GetInstance();
    // The start-up sequence; answers the process's exit code (0 for the window path, the
    // runner's code for a command-line run).
    virtual int Run();
    virtual bool ProcessCommandLine() { return false; }
    virtual void RunGUI() = 0;
    virtual std::string GetSystemInfo() const;
    // An exception no handler caught while a window message was processed.
    void HandleException(const std::string &message);

    bool IsGUIMode() const { return m_isGUIMode; }
    const std::string &AppName() const { return m_appName; }
    // The name whose configuration folder holds the exception log.
    std::string ExceptionLogName() const;

    static TApp &AsApp();

protected:
    static TApp *Instance() { return s_instance; }
    void SetExitCode(int exitCode) { m_exitCode = exitCode; }
    int ExitCode() const { return m_exitCode; }

private:
    static inline TApp *s_instance = nullptr;
    static inline std::vector<std::string> s_parameters;
    static inline std::string s_executablePath;

    bool m_isGUIMode = false;
    std::unique_ptr<TFileLogAppender> m_fileLogAppender;
    std::string m_appName;
    int m_exitCode = 0;

    friend class TConvertApp;
};

// Process-wide defaults of a data program.
class TDataApp : public TApp
{
public:
    void InitDefaults() override;
};
