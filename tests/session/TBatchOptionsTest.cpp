// The batch file behind the batch-file dialog: derived names, checks, the script's text and
// how it is written, the hidden passwords, and the save dialog's file name check.
#include "TestSupport.h"
#include "UBatchOptions.h"
#include "UExceptions.h"
#include "UFileUtils.h"
#include "ULogonBatchFileCreator.h"
#include "ULogonBatchOptions.h"
#include "ULogonOption.h"
#include "URttiUtil.h"
#include "USessionFileNameCheck.h"
#include "USessionManager.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A logon whose check and parameter text the test sets.
class TFakeLogonOption : public TLogonOption
{
public:
    // The default user name is the value the expected parameter texts show as fake_username.
    std::string Username = "anna";
    bool Valid = true;
    std::string Message;

    std::string GetListKey() const override { return "Software\\Dravenly\\FakeList"; }
    // Message is copied into ErrorMessage only when Valid is false, so a passing check clears any
    // earlier message.
    bool Validate() override
    {
        ErrorMessage = Valid ? "" : Message;
        return Valid;
    }
    std::string GetTypeName() const override { return "Fake"; }
    void LoadFromParams(const TStringList &) override {}
    // Quoted the way the MongoDB side writes its parameters: nothing escaped.
    std::string GetParamsText() const override
    {
        // Nothing in the values is escaped, so a password that holds a quote can look like further
        // parameters. The masking test uses such passwords.
        return " fake_username=\"" + Username + "\" fake_password=\"" + Password +
               "\" fake_host=\"db.example\"";
    }
};

unsigned permissionsOf(const std::string &fileName)
{
    struct stat status = {};
    EXPECT_EQ(stat(fileName.c_str(), &status), 0) << fileName;
    // Keeps the setuid, setgid, sticky and permission bits and drops the file type, so a private
    // executable gives 0700.
    return status.st_mode & 07777;
}

} // namespace

TEST(TBatchOptions, DerivesTheLogAndScriptNamesFromTheSessionFile)
{
    const struct
    {
        const char *Session;
        const char *Log;
        const char *Script;
    } cases[] = {
        {"/work/orders.uld", "/work/orders.log", "/work/orders.sh"},
        {"/my files/orders v2.1.ulq", "/my files/orders v2.1.log", "/my files/orders v2.1.sh"},
        {"/data.d/orders", "/data.d/orders.log", "/data.d/orders.sh"},
    };
    // The last extension is replaced, and dots in a folder name or earlier in the file name are
    // kept. For example, "orders v2.1.ulq" gives "orders v2.1.log". A name with no extension
    // simply gains .log and .sh.
    for (const auto &item : cases) {
        TBatchOptions options;
        options.SetSessionFile(item.Session);
        EXPECT_EQ(options.SessionFile, item.Session);
        EXPECT_EQ(options.LogFile, item.Log) << item.Session;
        EXPECT_EQ(options.BatchFile, item.Script) << item.Session;
    }
}

TEST(TBatchOptions, ValidateNamesTheFirstMissingPiece)
{
    const std::string folder = MakeTempFolder("batch-validate");
    const std::string session = folder + "/orders.uld";
    WriteFile(session, "[Convert]\r\n");
    TFakeLogonOption source;
    TFakeLogonOption target;
    // The cases follow the order of the checks: source logon, destination logon, an empty or blank
    // session name, log name, script name, then a session file that must exist. The first failing
    // check supplies the message, so the first case with both logons invalid shows the source's
    // message.
    const struct
    {
        std::string Session;
        std::string Log;
        std::string Script;
        bool SourceValid;
        bool TargetValid;
        std::string Message;
    } cases[] = {
        {"", "", "", false, false, "Please enter Username."},
        {"", "", "", true, false, "Please enter Host (hostname or ip)."},
        {"", "", "", true, true, "Please enter sessoin file name."},
        {"  ", "x.log", "x.sh", true, true, "Please enter sessoin file name."},
        {session, "", "x.sh", true, true, "Please enter log file name."},
        {session, "x.log", "", true, true, "Please enter batch file name."},
        {folder + "/gone.uld", "x.log", "x.sh", true, true,
         "Session file \"" + folder + "/gone.uld\" does not exist."},
        {session, "x.log", "x.sh", true, true, ""},
    };
    for (const auto &item : cases) {
        // Both logon options are reused across cases, so Valid and Message are set again each time
        // and no case depends on the one before.
        source.Valid = item.SourceValid;
        source.Message = "Please enter Username.";
        target.Valid = item.TargetValid;
        target.Message = "Please enter Host (hostname or ip).";
        TLogonBatchOptions options;
        options.SourceLogonOption = &source;
        options.DestLogonOption = &target;
        options.SessionFile = item.Session;
        options.LogFile = item.Log;
        options.BatchFile = item.Script;
        // Validate must return true exactly when no message is expected.
        EXPECT_EQ(options.Validate(), item.Message.empty()) << item.Message;
        EXPECT_EQ(options.ErrorMessage, item.Message);
    }
}

TEST(TBatchOptions, ScriptRunsTheProgramOnTheSessionWithEveryPathQuoted)
{
    const std::string folder = MakeTempFolder("batch-script");
    TBatchOptions options;
    options.ProgramFile = "/opt/tar velox/bin/tarvelox";
    options.SessionFile = folder + "/it's \"my\" $HOME; orders.uld";
    options.LogFile = folder + "/it's \"my\" $HOME; orders.log";
    options.BatchFile = folder + "/it's \"my\" $HOME; orders.sh";
    // Each path goes in single quotes, and a quote inside is written as '\'' (close the quote, add
    // an escaped quote, reopen it). The shell then reads $HOME, the double quotes and the
    // semicolon as plain text.
    EXPECT_EQ(options.ScriptText(), "#!/bin/sh\nexec '/opt/tar velox/bin/tarvelox' session='" +
                                        folder + "/it'\\''s \"my\" $HOME; orders.uld' logfile='" +
                                        folder + "/it'\\''s \"my\" $HOME; orders.log'\n");

    // An earlier script is replaced; the new one is executable, by its owner alone (its
    // session may hold the logons).
    WriteFile(options.BatchFile, "old");
    // The old script starts as 0600, so the 0700 check below shows that CreateBatchFile sets the
    // mode rather than keeping it.
    chmod(options.BatchFile.c_str(), 0600);
    options.CreateBatchFile();
    EXPECT_EQ(ReadFile(options.BatchFile), options.ScriptText());
    EXPECT_EQ(permissionsOf(options.BatchFile), 0700u);
    // Only the script remains in the folder, so writing it leaves no second file behind.
    EXPECT_EQ(FileNamesIn(folder), std::vector<std::string>{"it's \"my\" $HOME; orders.sh"});

    // Names relative to the working folder are written as full paths.
    TBatchOptions relative;
    relative.ProgramFile = "tarvelox";
    relative.SessionFile = "orders.uld";
    relative.LogFile = "logs/orders.log";
    const std::string here = fs::current_path().string();
    // Relative program, session and log names are resolved against the current folder.
    EXPECT_EQ(relative.ScriptText(), "#!/bin/sh\nexec '" + here + "/tarvelox' session='" + here +
                                         "/orders.uld' logfile='" + here + "/logs/orders.log'\n");

    // Without a program given, the script starts the running one.
    TBatchOptions running;
    // /proc/self/exe is the Linux link to the running executable.
    EXPECT_EQ(running.GetExeName(), fs::read_symlink("/proc/self/exe").string());
}

TEST(TBatchOptions, FailedWriteLeavesNoHalfScriptAndTheEarlierOneWhole)
{
    const std::string folder = MakeTempFolder("batch-failure");
    TBatchOptions options;
    options.ProgramFile = "/usr/bin/tarvelox";
    options.SessionFile = folder + "/orders.uld";
    options.LogFile = folder + "/orders.log";

    // The script's name is taken by a folder: the rename fails after the text was written.
    options.BatchFile = folder + "/taken.sh";
    // A folder at the script's path makes the final step fail, after the text itself has been
    // written without trouble.
    fs::create_directory(options.BatchFile);
    try {
        options.CreateBatchFile();
        ADD_FAILURE() << "no error";
    } catch (const EInOutError &error) {
        EXPECT_EQ(error.Message(),
                  "Cannot write file \"" + options.BatchFile + "\": Is a directory");
    }
    // Only the blocking folder remains, so the text written before the failure left no file
    // behind.
    EXPECT_EQ(FileNamesIn(folder), std::vector<std::string>{"taken.sh"});

    // The disk takes only part of the text (a file size limit stands in for a full disk).
    options.BatchFile = folder + "/orders.sh";
    WriteFile(options.BatchFile, "#!/bin/sh\necho earlier\n");
    // The size limit is set in a child process so that the test process is not limited. The child
    // reports its result through its exit code.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with an error from the write call
        // instead of killing the child.
        std::signal(SIGXFSZ, SIG_IGN);
        // The 16-byte limit is shorter than the script's text, so only part of it fits.
        const rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            options.CreateBatchFile();
        } catch (const EInOutError &error) {
            const std::string expected =
                "Cannot write file \"" + options.BatchFile + "\": File too large";
            // _exit ends the child without running the exit handlers it inherited from the parent.
            _exit(error.Message() == expected ? 0 : 3);
        }
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: another message, 4: no error";
    // The earlier script keeps its whole text and the folder gains no extra file, even though the
    // write was cut short.
    EXPECT_EQ(ReadFile(options.BatchFile), "#!/bin/sh\necho earlier\n");
    EXPECT_EQ(FileNamesIn(folder), (std::vector<std::string>{"orders.sh", "taken.sh"}));
}

TEST(TLogonBatchOptions, ParametersShowSixAsterisksWhateverThePassword)
{
    TFakeLogonOption option;
    TLogonBatchOptions options;
    options.SourceLogonOption = &option;
    // The passwords include an empty one, one with quotes and blanks, and one shaped like another
    // parameter. Each of them must be shown the same way.
    for (const std::string password : {"", "secret", "pa\"ss\" word", "x\" fake_host=\"y"}) {
        option.Password = password;
        EXPECT_EQ(options.GetSourceParamsText(),
                  " fake_username=\"anna\" fake_password=\"******\" "
                  "fake_host=\"db.example\"")
            << password;
        EXPECT_EQ(option.Password, password) << "the option keeps its password";
    }
    // A user name that looks like a password parameter is shown as it is.
    option.Username = "password=\"bob";
    option.Password = "secret";
    EXPECT_EQ(options.GetSourceParamsText(), " fake_username=\"password=\"bob\" "
                                             "fake_password=\"******\" fake_host=\"db.example\"");
    // No destination logon is set, so its type name and parameter text are empty strings.
    EXPECT_EQ(options.GetSourceTypeName(), "Fake");
    EXPECT_EQ(options.GetDestTypeName(), "");
    EXPECT_EQ(options.GetDestParamsText(), "");
}

TEST(TSessionFileNameCheck, CompletesBareNamesAndRefusesWhatCannotBeCreated)
{
    const std::string documents = MakeTempFolder("save-check-documents");
    const std::string folder = MakeTempFolder("save-check");
    const std::string sessions = documents + "/Tarvelox";
    WriteFile(folder + "/kept.uld", "[Convert]\r\nConvertType=TableToMongoCollection\r\n");
    fs::create_directory(folder + "/a folder.uld");
    // Bare names are trimmed and go into a folder under the documents folder, with blanks turned
    // into underscores and .uld added when there is no extension. So " nightly  run.v2 " becomes
    // nightly__run.v2. A name that includes a folder keeps its blanks and gains .uld.
    const struct
    {
        std::string Typed;
        std::string FileName;
        std::string Message;
    } cases[] = {
        {"", "", "Please choose/enter Sessoin file."},
        {"   ", "   ", "Please choose/enter Sessoin file."},
        {"my orders", sessions + "/my_orders.uld", ""},
        {" nightly  run.v2 ", sessions + "/nightly__run.v2", ""},
        {folder + "/with folder keeps blanks", folder + "/with folder keeps blanks.uld", ""},
        {folder + "/kept.uld", folder + "/kept.uld", ""},
        {folder + "/no such folder/x.uld", folder + "/no such folder/x.uld",
         "Can not create Session file \"" + folder +
             "/no such folder/x.uld\": Cannot open file \"" + folder +
             "/no such folder/x.uld\": No such file or directory, please select another "
             "file."},
        {folder + "/a folder.uld", folder + "/a folder.uld",
         "Can not create Session file \"" + folder + "/a folder.uld\": Cannot open file \"" +
             folder + "/a folder.uld\": Is a directory, please select another file."},
    };
    for (const auto &item : cases) {
        // The second argument is the extension to add and the third is the documents folder that
        // bare names are placed under.
        const TSessionFileNameCheck check = CheckSessionFileName(item.Typed, "uld", documents);
        EXPECT_EQ(check.Passed, item.Message.empty()) << item.Typed;
        EXPECT_EQ(check.FileName, item.FileName) << item.Typed;
        EXPECT_EQ(check.Message, item.Message) << item.Typed;
    }
    // The trial leaves nothing behind, so the first save makes no backup of an empty file; an
    // existing session is not touched.
    EXPECT_FALSE(fs::exists(sessions + "/my_orders.uld"));
    EXPECT_FALSE(fs::exists(folder + "/with folder keeps blanks.uld"));
    EXPECT_EQ(ReadFile(folder + "/kept.uld"),
              "[Convert]\r\nConvertType=TableToMongoCollection\r\n");
}

namespace {

// Records each call into the shared list, including its own destruction, so the test can see when
// each dialog is freed.
class TRecordingDialog : public IBatchFileCreateDialog
{
public:
    // Holds a reference, so the list must outlive the dialog. Here the list is the creator's Calls
    // member.
    explicit TRecordingDialog(std::vector<std::string> &calls) : m_calls(calls) {}
    void SetSessionFile(const std::string &sessionFile) override
    {
        m_calls.push_back("SetSessionFile " + sessionFile);
    }
    bool ShowDialog() override
    {
        m_calls.push_back("ShowDialog");
        return true;
    }
    ~TRecordingDialog() override { m_calls.push_back("freed"); }

private:
    std::vector<std::string> &m_calls;
};

class TRecordingCreator : public TLogonBatchFileCreator
{
public:
    std::vector<std::string> Calls;
    // Replaces the dialog factory so that no window opens and every creation is recorded.
    std::unique_ptr<IBatchFileCreateDialog> CreateDialog() override
    {
        Calls.push_back("CreateDialog");
        return std::make_unique<TRecordingDialog>(Calls);
    }
};

} // namespace

TEST(TBatchFileCreator, OpensAFreshDialogPerCall)
{
    TRecordingCreator creator;
    creator.ShowCreateDialog();
    creator.ShowCreateDialogFor("/work/orders.uld");
    // Each call creates its own dialog and frees it before returning. Only ShowCreateDialogFor
    // passes the session file, and it does so before the dialog is shown.
    EXPECT_EQ(creator.Calls, (std::vector<std::string>{
                                 "CreateDialog", "ShowDialog", "freed", "CreateDialog",
                                 "SetSessionFile /work/orders.uld", "ShowDialog", "freed"}));
}

TEST(TLogonBatchFileCreator, RegisteredSessionClassesFailWithoutAWindowInsteadOfAsking)
{
    // Registers the session classes so that they can be created from the class-name constants
    // below.
    registerSessionClasses();
    const auto manager =
        TRttiUtil::CreateObjectAs<TSessionManager>(SessionManagerClassName, "TSessionManager");
    EXPECT_THROW(manager->Dialogs(), EInvalidOperation);
    const auto creator = TRttiUtil::CreateObjectAs<TLogonBatchFileCreator>(
        LogonBatchFileCreatorClassName, "TLogonBatchFileCreator");
    EXPECT_THROW(creator->ShowCreateDialog(), EInvalidOperation);
    EXPECT_THROW(creator->ShowCreateDialogFor("/tmp/orders.uld"), EInvalidOperation);
}
