/*
 * Checks the application object chain: the lifetime of the TTarvelox singleton and the factories
 * and access points it sets up, start-up failing when a class is not registered, how the name is
 * taken from the program path, which parameters choose the command-line path over the window path,
 * where window-mode errors are logged, and how secret values in argv are masked. TRecordingApp
 * derives from TDBToMongo and replaces both run methods with recorders. Their static counters
 * outlive each app object, so a test resets them before it runs an app and reads them after the
 * app is gone. The command line is set before an app is built or asked for its name.
 */
#include "TestSupport.h"
#include "UAccessPoints.h"
#include "UClassInit.h"
#include "UDBLogon.h"
#include "UDBLogonOption.h"
#include "UDBObjectFactory.h"
#include "UEngineAccessPoints.h"
#include "UExceptionStat.h"
#include "UExceptions.h"
#include "UFileUtils.h"
#include "ULogonBatchFileCreator.h"
#include "UMongoAccessPoints.h"
#include "UMongoLogon.h"
#include "UMongoLogonOption.h"
#include "UMongoObjectFactory.h"
#include "URttiUtil.h"
#include "USessionManager.h"
#include "USourceAccessPoints.h"
#include "UTarvelox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

namespace {

// argc comes from the vector's size and no trailing null pointer is added, unlike the argv built
// in SecretParameterValuesAreOverwrittenInPlace; the vector is taken by value, so data() stays
// valid for the whole call.
void setCommandLine(std::vector<const char *> arguments)
{
    TApp::SetCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

// The real chain with the two ways to run replaced by recorders.
class TRecordingApp : public TDBToMongo
{
public:
    bool ProcessCommandLine() override
    {
        // Always reports success without parsing anything, so a test can see only that this path
        // was chosen.
        ++CommandLineRuns;
        return true;
    }
    void RunGUI() override
    {
        ++WindowRuns;
        // Logs an error while the window-mode appenders are in place, then records whether
        // TExceptionStat saw it, before Run returns and the appenders go.
        TLog::GetLogger("Global").Error("failure while the window ran");
        ErrorsWhileRunning = TExceptionStat::HasException();
    }
    // These are static so a test can still read them after its app object's scope has closed.
    static inline int CommandLineRuns = 0;
    static inline int WindowRuns = 0;
    static inline bool ErrorsWhileRunning = false;
};

} // namespace

TEST(TTarvelox, SingletonLivesFromGetInstanceUntilFreed)
{
    setCommandLine({"/opt/tarvelox/bin/tarvelox"});
    // Before any instance exists, the accessor throws; the inner catch checks the message and
    // rethrows so that EXPECT_THROW also sees the type.
    EXPECT_THROW(
        {
            try {
                TApp::AsApp();
            } catch (const Exception &error) {
                EXPECT_EQ(error.Message(), "TApp not create.");
                throw;
            }
        },
        Exception);

    // Classes are registered before GetInstance; AClassThatNoLibraryRegisteredStopsStartUpNamingIt
    // shows that GetInstance fails when either session class is missing.
    InitializeUnits();
    TTarvelox &app = TTarvelox::GetInstance();
    EXPECT_EQ(&TTarvelox::GetInstance(), &app);
    EXPECT_NE(TSourceAccessPoints::SourceObjectFactory, nullptr);
    EXPECT_NE(TMongoAccessPoints::MongoObjectFactory, nullptr);
    EXPECT_NE(TAccessPoints::SessionObjectFactory, nullptr);
    EXPECT_EQ(&TApp::AsApp(), &app);
    EXPECT_EQ(TAccessPoints::Application, &app);
    EXPECT_EQ(app.AppName(), "tarvelox");
    EXPECT_FALSE(TAccessPoints::UseFixedDateTimeText);
    // The session manager and the batch-file creator, the creator over both logons.
    ASSERT_NE(app.SessionManager(), nullptr);
    ASSERT_NE(app.BatchFileCreator(), nullptr);
    EXPECT_EQ(app.SessionManager()->BatchFileCreator(), app.BatchFileCreator());
    EXPECT_EQ(app.BatchFileCreator()->SourceLogonOption,
              &TSourceAccessPoints::SourceObjectFactory->GetLogon().GetLogonOption());
    EXPECT_EQ(app.BatchFileCreator()->DestLogonOption,
              &TMongoAccessPoints::MongoObjectFactory->GetLogon().GetLogonOption());
#ifndef TARVELOX_WITH_GUI
    // Without a window nothing may wait on a dialog: asking for one fails at once.
    EXPECT_THROW(app.SessionManager()->Dialogs(), EInvalidOperation);
    EXPECT_THROW(app.BatchFileCreator()->ShowCreateDialog(), EInvalidOperation);
#endif
    // A second construction throws EAbort; the next line checks that the registered instance is
    // still the first one.
    EXPECT_THROW(TTarvelox second, EAbort) << "a second application object is refused";
    EXPECT_EQ(&TConvertApp::AsConvertApp(), &app) << "the refused one changed nothing";

    // After FreeInstance, each accessor in the chain throws with a message that names its own
    // class.
    TConvertApp::FreeInstance();
    EXPECT_EQ(TAccessPoints::Application, nullptr);
    const std::pair<void (*)(), const char *> accessors[] = {
        {[] { TApp::AsApp(); }, "TApp not create."},
        {[] { TConvertApp::AsConvertApp(); }, "TConvertApp not create."},
        {[] { TDBToMongo::AsDBToMongo(); }, "TDBToMongo not create."},
    };
    for (const auto &[accessor, text] : accessors) {
        try {
            accessor();
            // This is reached only if the accessor returned without throwing.
            ADD_FAILURE() << text;
        } catch (const Exception &error) {
            EXPECT_EQ(error.Message(), text);
        }
    }
}

TEST(TTarvelox, AClassThatNoLibraryRegisteredStopsStartUpNamingIt)
{
    setCommandLine({"/opt/tarvelox/bin/tarvelox"});
    InitializeUnits();
    // For each name, that one class is unregistered, GetInstance must fail and show its name
    // through the error-dialog hook, and registerSessionClasses restores the class, so each pass
    // lacks only its own class.
    for (const char *name : {SessionManagerClassName, LogonBatchFileCreatorClassName}) {
        TRttiUtil::Unregister(name);
        std::string shown;
        TExceptionStat::SetErrorDialog([&](const std::string &message) { shown = message; });
        EXPECT_THROW(TTarvelox::GetInstance(), EAbort);
        // Clears the hook so that later errors do not write into the captured local, which goes
        // out of scope.
        TExceptionStat::SetErrorDialog(nullptr);
        EXPECT_EQ(shown, std::string("Can not find class type: ") + name);
        EXPECT_EQ(TAccessPoints::Application, nullptr) << "nothing is left half-built";
        registerSessionClasses();
    }
}

TEST(TApp, AppNameDropsOnlyTheExactExeText)
{
    // Only an exact, lower-case ".exe" at the end is dropped, and only once: "tool.exe.exe" keeps
    // "tool.exe" and ".EXE" stays; the folder part goes in every case, and a bare name is kept as
    // it is.
    const std::pair<const char *, const char *> cases[] = {
        {"C:/Tools/Tarvelox.exe", "Tarvelox"},
        {"/usr/bin/Tarvelox.EXE", "Tarvelox.EXE"},
        {"/usr/bin/tool.exe.exe", "tool.exe"},
        {"tarvelox", "tarvelox"},
    };
    for (const auto &[path, name] : cases) {
        setCommandLine({path});
        TRecordingApp app;
        EXPECT_EQ(app.AppName(), name) << path;
    }
}

TEST(TApp, AnyParameterTakesTheCommandLinePath)
{
    // Even a parameter the program does not know selects the command-line path.
    setCommandLine({"tarvelox", "unknown-parameter"});
    TRecordingApp::CommandLineRuns = TRecordingApp::WindowRuns = 0;
    // Clears the debug log so the "Start tarvelox" search only sees this run.
    TDebugHelper::ClearLog();
    {
        TRecordingApp app;
        app.Run();
        EXPECT_FALSE(app.IsGUIMode());
    }
    EXPECT_EQ(TRecordingApp::CommandLineRuns, 1);
    EXPECT_EQ(TRecordingApp::WindowRuns, 0);
    EXPECT_NE(TDebugHelper::GetLogText().find("[debug]\tStart tarvelox"), std::string::npos);
}

TEST(TApp, WindowPathCollectsErrorsInTheExceptionLogOfTheProgram)
{
    setCommandLine({"/opt/Tarvelox"});
    TRecordingApp::CommandLineRuns = TRecordingApp::WindowRuns = 0;
    // Set to 0 so the test can see that Run itself sets the default of 1000.
    TEngineAccessPoints::MaxProgressStep = 0;
    // The exception log is named after the application name, here "Tarvelox" from "/opt/Tarvelox";
    // it is removed first so that ReadFile only sees this run.
    const std::string logFile = GetExceptionLogFile("Tarvelox");
    std::remove(logFile.c_str());
    {
        TRecordingApp app;
        app.Run();
        EXPECT_TRUE(app.IsGUIMode());
    }
    EXPECT_EQ(TRecordingApp::WindowRuns, 1);
    EXPECT_EQ(TEngineAccessPoints::MaxProgressStep, 1000) << "defaults are set before running";
    EXPECT_TRUE(TRecordingApp::ErrorsWhileRunning);
    EXPECT_NE(ReadFile(logFile).find("] [error]\tfailure while the window ran\r\n"),
              std::string::npos);
    // The window-mode appenders are gone with the window: later errors reach neither.
    TLog::GetLogger("Global").Error("after the window");
    // Logged after the app object is destroyed, this error must not reach the file, and the
    // exception flag set during the window run no longer reads true.
    EXPECT_EQ(ReadFile(logFile).find("after the window"), std::string::npos);
    EXPECT_FALSE(TExceptionStat::HasException());
}

TEST(TApp, SystemInfoNamesLanguageAndDecimalSeparator)
{
    setCommandLine({"tarvelox"});
    TRecordingApp app;
    const std::string info = app.GetSystemInfo();
    // Only the presence of these labels is checked, not their values, which depend on the machine.
    EXPECT_NE(info.find("\r\nSystem Language: "), std::string::npos) << info;
    EXPECT_NE(info.find("\r\nSystem Decimal Separator: "), std::string::npos) << info;
}

TEST(TTarvelox, ParametersNeverOpenAWindow)
{
    // No display and no platform plugin: a window would fail loudly and take seconds.
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= ") +
                                TARVELOX_EXECUTABLE + " anything=1 2>&1";
    // Runs the built program with one parameter and no display, with standard error joined to
    // standard output, and reads until end of file.
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (size_t count = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, count);
    const int status = pclose(pipe);
    // A normal exit is required, not a death by signal; the exit code itself is not checked.
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(output.find("qt.qpa"), std::string::npos) << output;
    EXPECT_EQ(output.find("platform plugin"), std::string::npos) << output;
}

TEST(TApp, SecretParameterValuesAreOverwrittenInPlace)
{
    struct Case
    {
        const char *argument;
        const char *shown;
    };
    // Names match regardless of case and by their text before the first '='; the value after it
    // becomes one 'x' per byte: "=x=" gives "xxx", and the seven bytes of " caf\xC3\xA9 " give
    // seven x's. An empty value stays empty, a value that merely contains "password" is not
    // masked, and an argument without '=' is unchanged.
    const Case cases[] = {
        {"mysql_password=s3cret", "mysql_password=xxxxxx"},
        {"MONGO_PASSWORD= caf\xC3\xA9 ", "MONGO_PASSWORD=xxxxxxx"},
        {"password==x=", "password=xxx"},
        {"Password=", "Password="},
        {"ssh_passphrase=key", "ssh_passphrase=xxx"},
        {"mysql_username=password", "mysql_username=password"},
        {"session=/tmp/password=1.uld", "session=/tmp/password=1.uld"},
        {"passwordless", "passwordless"},
    };
    // storage owns the texts; argv holds writable pointers into them because HideSecretParameters
    // overwrites in place, and it ends with a null pointer that argc does not count.
    std::vector<std::string> storage{"/usr/bin/tarvelox"};
    for (const Case &item : cases)
        storage.emplace_back(item.argument);
    std::vector<char *> argv;
    for (std::string &argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(storage.size());

    // SetCommandLine runs before the masking, and Parameters() still returns the values as given,
    // without the program path, hence index i against argv[i + 1].
    TApp::SetCommandLine(argc, argv.data());
    TApp::HideSecretParameters(argc, argv.data());
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_STREQ(argv[i + 1], cases[i].shown) << cases[i].argument;
        // The run itself still has the values as given.
        EXPECT_EQ(TApp::Parameters()[i], cases[i].argument);
    }
    EXPECT_STREQ(argv[0], "/usr/bin/tarvelox");
}
