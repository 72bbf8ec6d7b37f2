#include "TestSupport.h"
#include "UCmdLineLogon.h"
#include "UConvertSession.h"
#include "UDBToMongoCmdLineProcessor.h"
#include "UDBToMongoSessionObjectFactory.h"
#include "UDestOptions.h"
#include "UEngineClasses.h"
#include "UExceptions.h"
#include "UMongoConvertObjectFactory.h"
#include "UOutputer.h"
#include "URttiUtil.h"
#include "USessionExecutor.h"
#include "USourceOptions.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Stand-ins for the database and MongoDB models: enough for a session to be built and loaded.
class TRunnerSourceOptions : public TSourceOptions
{
public:
    // Every member is a no-op or returns a fixed "orders" name, which is enough for a session to
    // be built and loaded.
    void SaveToIni(const std::string &, const std::string &) override {}
    void LoadFromIni(const std::string &, const std::string &) override {}
    bool SameAs(const TDataConvertModel &) const override { return true; }
    std::string GetItemName() const override { return "orders"; }
    std::string GetTableName() const override { return "orders"; }
    void SetItem(const std::string &) override {}
    void PrepareConvert() override {}
    // No reader or table structure is supplied; RealExecutorReportsAnItemThatCannotConvert expects
    // that item to fail.
    TDataReader *DataReader() override { return nullptr; }
    TTableStruct *TableStruct() override { return nullptr; }
};

class TRunnerDestOptions : public TDestOptions
{
public:
    void SaveToIni(const std::string &, const std::string &) override {}
    // Throws when the session text holds "damaged", so DamagedSessionFailsInsideTheRun can make
    // loading fail after the session file passed its checks; the message lands in the log.
    void LoadFromIni(const std::string &fileName, const std::string &) override
    {
        if (ReadFile(fileName).find("damaged") != std::string::npos)
            throw Exception("Collection list cannot be read");
    }
    bool SameAs(const TDataConvertModel &) const override { return true; }
    void ConfigureDataWriter() override {}
    TDataWriter *DataWriter() override { return nullptr; }
    void SetDestFields(const TStringList &) override {}
    std::string GetShortDescription() const override { return "Collection: orders"; }
    std::string GetDestName() const override { return "orders"; }
};

// An executor whose outcome the test decides.
class TScriptedExecutor : public TSessionExecutor
{
public:
    // These are static because the processor builds the executor itself through the factory; SetUp
    // resets them for each test.
    static inline bool Succeeds = true;
    static inline int Runs = 0;
    bool Execute() override
    {
        ++Runs;
        // Writes "Start Convert" through the outputer, so the log shows the run reached the
        // executor.
        Outputer()->Message("Start Convert");
        // Execute always returns true; Succeeds alone decides through AllItemsSucceeded between
        // ExitSuccess and ExitItemsFailed.
        return true;
    }
    void Stop() override {}
    bool AllItemsSucceeded() const override { return Succeeds; }
};

// The factory of this program, with the executor replaced when the test asks for it.
class TRunnerSessionObjectFactory : public TDBToMongoSessionObjectFactory
{
public:
    bool Scripted = true;
    // Returns the scripted executor unless a test clears Scripted; then the program's own executor
    // is built by the base factory.
    std::unique_ptr<TObject> CreateExecutor(const std::string &fileName) override
    {
        if (Scripted)
            return std::make_unique<TScriptedExecutor>();
        return TDBToMongoSessionObjectFactory::CreateExecutor(fileName);
    }
};

class TFakeLogon : public TCmdLineLogon
{
public:
    std::vector<std::string> calls;
    TStringList lastParams;
    bool connects = true;
    std::string failure;

    bool LogonFromParams(const TStringList &params) override
    {
        calls.push_back("params");
        lastParams = params;
        return answer();
    }
    bool LogonFromIni(const std::string &fileName, const std::string &section) override
    {
        calls.push_back("ini " + ExtractName(fileName) + " " + section);
        return answer();
    }

private:
    static std::string ExtractName(const std::string &fileName)
    {
        // Keeps the text after the last '/'; with no '/', npos + 1 wraps to 0 and the whole name
        // is kept.
        return fileName.substr(fileName.find_last_of('/') + 1);
    }
    bool answer()
    {
        // A set failure wins over connects, so a test can make the logon throw instead of
        // returning false.
        if (!failure.empty())
            throw Exception(failure);
        return connects;
    }
};

class TDBToMongoCmdLineProcessorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        registerEngineClasses();
        TRttiUtil::RegisterType<TRunnerSourceOptions>("UTableSourceOptions.TTableSourceOptions");
        TRttiUtil::RegisterType<TRunnerDestOptions>(
            "UMongoCollectionDestOptions.TMongoCollectionDestOptions");
        folder = MakeTempFolder("cmdline");
        logFile = folder + "/run.log";
        sessionFile = folder + "/orders.uld";
        // The default session has the Convert section with its essential keys, plus SourceDB and
        // TargetDB sections for logging on from the file.
        WriteFile(sessionFile, "[Convert]\r\nConvertType=TableToMongoCollection\r\n" + Essentials +
                                   "[SourceDB]\r\nServer=db\r\n[TargetDB]\r\nHost=mongo\r\n");
        processor.SetSessionObjectFactory(&factory);
        processor.SetSourceLogon(&source);
        processor.SetTargetLogon(&target);
        TScriptedExecutor::Succeeds = true;
        // The scripted counters are static and outlive each test, so they are reset here.
        TScriptedExecutor::Runs = 0;
    }

    bool run(std::vector<std::string> parameters)
    {
        // logfile= always goes last, so a test can point logFile elsewhere before calling, as
        // UnwritableLogFileEndsWithCodeTwoAndItsReasonOnStandardError does.
        parameters.push_back("logfile=" + logFile);
        return processor.Run(parameters, out, err);
    }

    // What a table session must name to run.
    static inline const std::string Essentials = "SourceTable=orders\r\nCollection=orders\r\n";

    // The log file's text with the timestamps removed.
    std::string log()
    {
        // A log file that is missing or empty gives an empty text.
        if (!FileExists(logFile))
            return std::string();
        TStringList lines;
        lines.SetText(ReadFile(logFile));
        std::string text;
        for (const std::string &line : lines)
            text += line.substr(line.find("] ") + 2) + "\n";
        return text;
    }

    // Any read failure counts as absent, and so does an empty file.
    static bool FileExists(const std::string &name) { return !ReadFileOrEmpty(name).empty(); }
    static std::string ReadFileOrEmpty(const std::string &name)
    {
        try {
            return ReadFile(name);
        } catch (...) {
            return std::string();
        }
    }

    std::string folder;
    std::string logFile;
    std::string sessionFile;
    TRunnerSessionObjectFactory factory;
    TFakeLogon source;
    TFakeLogon target;
    TDBToMongoCmdLineProcessor processor;
    std::ostringstream out;
    std::ostringstream err;
};

} // namespace

TEST_F(TDBToMongoCmdLineProcessorTest, SessionAloneLogsOnFromItsSections)
{
    EXPECT_TRUE(run({"session=" + sessionFile}));
    EXPECT_EQ(source.calls, std::vector<std::string>{"ini orders.uld SourceDB"});
    EXPECT_EQ(target.calls, std::vector<std::string>{"ini orders.uld TargetDB"});
    EXPECT_EQ(TScriptedExecutor::Runs, 1);
    // With a session alone, the log holds the session path as info, then the executor's line.
    EXPECT_EQ(log(), "[info]\t" + sessionFile + "\nStart Convert\n");
    EXPECT_EQ(processor.ExitCode(), ExitSuccess);
}

TEST_F(TDBToMongoCmdLineProcessorTest, ParameterNamingServerOrDatabaseSwitchesBothLogonsToParameters)
{
    // Parameters named server or database switch both logons to parameters; the names are matched
    // regardless of case and through prefixed forms, and the Values lookup of "host" finds "Host".
    for (const char *name : {"mysql_server", "myserver", "DATABASE"}) {
        source.calls.clear();
        target.calls.clear();
        EXPECT_TRUE(run({std::string(name) + "=db", "Host=mongo", "SESSION=" + sessionFile}));
        EXPECT_EQ(source.calls, std::vector<std::string>{"params"}) << name;
        EXPECT_EQ(target.calls, std::vector<std::string>{"params"}) << name;
        EXPECT_EQ(target.lastParams.Values("host"), "mongo");
    }
}

TEST_F(TDBToMongoCmdLineProcessorTest, LogonParametersWithoutSessionOnlyLogOn)
{
    // Without session= the run only logs on: no executor and nothing in the log, yet ExitSuccess.
    EXPECT_TRUE(run({"mysql_server=db", "Host=mongo"}));
    EXPECT_EQ(source.calls, std::vector<std::string>{"params"});
    EXPECT_EQ(source.lastParams.Values("MYSQL_SERVER"), "db");
    EXPECT_EQ(TScriptedExecutor::Runs, 0);
    EXPECT_EQ(log(), "");
    EXPECT_EQ(processor.ExitCode(), ExitSuccess);
}

TEST_F(TDBToMongoCmdLineProcessorTest, NoLogonSourceAtAllIsReported)
{
    EXPECT_FALSE(run({}));
    EXPECT_EQ(log(), "[error]\tCan not logon Source DB, no cmd params, no ini values.\n");
    EXPECT_EQ(processor.ExitCode(), ExitNotStarted);
}

TEST_F(TDBToMongoCmdLineProcessorTest, MissingSessionFileFailsTheLogonFirst)
{
    // With no logon parameters the logon reads the session's sections, so a missing file is
    // reported as a failed logon.
    EXPECT_FALSE(run({"session=" + folder + "/missing.uld"}));
    EXPECT_EQ(log(), "[error]\tCan not logon Source DB, no cmd params, no ini values.\n");
    EXPECT_EQ(processor.ExitCode(), ExitNotStarted);
}

TEST_F(TDBToMongoCmdLineProcessorTest, MissingTargetSectionIsReported)
{
    WriteFile(sessionFile, "[Convert]\r\n" + Essentials + "[SourceDB]\r\nServer=db\r\n");
    EXPECT_FALSE(run({"session=" + sessionFile}));
    EXPECT_EQ(log(), "[error]\tCan not logon Target DB, no cmd params, no ini values.\n");
    EXPECT_EQ(processor.ExitCode(), ExitNotStarted);
}

TEST_F(TDBToMongoCmdLineProcessorTest, SessionFileProblemsAreLoggedAndEndWithCodeTwo)
{
    const std::string missing = folder + "/missing.uld";
    // Run returns true here while ExitCode is ExitNotStarted: the return value and the exit code
    // are checked separately.
    EXPECT_TRUE(run({"server=db", "session=" + missing}));
    EXPECT_EQ(log(), "[error]\tsession file: " + missing + " not exists.\n");
    EXPECT_EQ(processor.ExitCode(), ExitNotStarted);

    // An upper-case ".ULD" name is read, and after the info line it is refused because its Convert
    // section names nothing.
    const std::string foreign = folder + "/orders.ULD";
    WriteFile(foreign, "[Convert]\r\n");
    // The log file is removed so that the next check sees only the second run.
    std::remove(logFile.c_str());
    EXPECT_TRUE(run({"server=db", "session=" + foreign}));
    EXPECT_EQ(log(), "[info]\t" + foreign + "\n[error]\tinvalid session file: " + foreign + "\n");
    EXPECT_EQ(processor.ExitCode(), ExitNotStarted);
}

TEST_F(TDBToMongoCmdLineProcessorTest, DamagedSessionFailsInsideTheRun)
{
    WriteFile(sessionFile,
              "[Convert]\r\nConvertType=TableToMongoCollection\r\n" + Essentials + "damaged\r\n");
    // The stub throws while loading, after the info line has been logged, and Run returns false.
    EXPECT_FALSE(run({"server=db", "session=" + sessionFile}));
    EXPECT_EQ(log(), "[info]\t" + sessionFile + "\n[error]\tCollection list cannot be read\n");
    EXPECT_EQ(processor.ExitCode(), ExitNotStarted);
}

TEST_F(TDBToMongoCmdLineProcessorTest, LogonFailureStopsTheRun)
{
    source.failure = "Can't connect to MySQL server on 'db'";
    EXPECT_FALSE(run({"server=db", "session=" + sessionFile}));
    EXPECT_EQ(log(), "[error]\tCan't connect to MySQL server on 'db'\n");
    // A throwing source logon stops the run before the target is tried. The second case shows that
    // a target that only answers false also prevents the executor.
    EXPECT_TRUE(target.calls.empty());
    EXPECT_EQ(TScriptedExecutor::Runs, 0);
    EXPECT_EQ(processor.ExitCode(), ExitNotStarted);

    source.failure.clear();
    target.connects = false;
    EXPECT_FALSE(run({"server=db", "session=" + sessionFile}));
    EXPECT_EQ(TScriptedExecutor::Runs, 0);
    EXPECT_EQ(processor.ExitCode(), ExitNotStarted);
}

TEST_F(TDBToMongoCmdLineProcessorTest, NamesWithBlankBeforeTheEqualSignAreNotRecognised)
{
    // The blank makes "session " an unknown name, so the run only logs on with server=db and keeps
    // no session file.
    EXPECT_TRUE(run({"server=db", "session =" + sessionFile}));
    EXPECT_EQ(TScriptedExecutor::Runs, 0);
    EXPECT_EQ(processor.SessionFile(), "");
}

TEST_F(TDBToMongoCmdLineProcessorTest, FailedItemsEndWithCodeOne)
{
    TScriptedExecutor::Succeeds = false;
    EXPECT_TRUE(run({"session=" + sessionFile}));
    EXPECT_EQ(processor.ExitCode(), ExitItemsFailed);
}

TEST_F(TDBToMongoCmdLineProcessorTest, RealExecutorReportsAnItemThatCannotConvert)
{
    factory.Scripted = false;
    EXPECT_TRUE(run({"session=" + sessionFile}));
    const std::string text = log();
    // With the real executor and the stub options, the item fails between its start and end lines,
    // giving ExitItemsFailed.
    EXPECT_NE(text.find("Start Convert\nConvert Failed\n"), std::string::npos) << text;
    EXPECT_NE(text.find("End Convert\n"), std::string::npos) << text;
    EXPECT_EQ(processor.ExitCode(), ExitItemsFailed);
}

TEST_F(TDBToMongoCmdLineProcessorTest, UnwritableLogFileEndsWithCodeTwoAndItsReasonOnStandardError)
{
    logFile = folder + "/no-such-folder/run.log";
    // The log file's folder does not exist, so Run stops before any logon and writes the reason,
    // with the system's error text, to err.
    EXPECT_FALSE(run({"session=" + sessionFile}));
    EXPECT_EQ(TScriptedExecutor::Runs, 0);
    EXPECT_TRUE(source.calls.empty()) << "nothing starts that cannot be logged";
    EXPECT_EQ(processor.ExitCode(), ExitNotStarted);
    EXPECT_EQ(err.str(),
              "tarvelox: Cannot open log file \"" + logFile + "\": No such file or directory\n");
}

// A session that cannot run is refused before any logon, naming the key and the value.
TEST_F(TDBToMongoCmdLineProcessorTest, SessionsThatCannotRunEndWithCodeTwoNamingTheirFault)
{
    const std::string head = "[Convert]\r\nConvertType=TableToMongoCollection\r\n";
    struct TCase
    {
        std::string Content;
        std::string Reason;
    };
    // Between them the cases fix the ranges: SkipRows and LoadRows 0 to 2147483647, ErrorsToAllow
    // the whole int range, Writers 1 to 16, UpdateBatchSize at least 1; DestFields must not name a
    // field twice after '/' becomes '_', nor both a field and its sub-document, nor an empty or
    // '$' path part; a Replicate run needs a single table mapped to _id, with no incremental
    // column, partition, verify or embeddings.
    const TCase cases[] = {
        {"", "it is empty"},
        {std::string("[\0C\0o\0n\0v\0", 10), "it is no INI text: a NUL byte at offset 1"},
        {"\x93\x1f\xffrandom bytes\x01", "it has no [Convert] section"},
        {"[Convert]\r\nConvertType=TableToMongoCol",
         "the key ConvertType has the value "
         "\"TableToMongoCol\", which names no convert kind"},
        {head + "Collection=orders\r\n", "the key SourceTable is missing or empty"},
        {head + Essentials + "SkipRows=-5\r\n",
         "the key SkipRows has the value \"-5\"; it must be a whole number from 0 to 2147483647"},
        {head + Essentials + "LoadRows=99999999999\r\n",
         "the key LoadRows has the value \"99999999999\"; it must be a whole number from 0 to "
         "2147483647"},
        {head + Essentials + "ErrorsToAllow=many\r\n",
         "the key ErrorsToAllow has the value \"many\"; it must be a whole number from "
         "-2147483648 to 2147483647"},
        {head + Essentials + "Writers=17\r\n",
         "the key Writers has the value \"17\"; it must be a whole number from 1 to 16"},
        {head + Essentials + "UpdateBatchSize=0\r\n",
         "the key UpdateBatchSize has the value \"0\"; it must be a whole number from 1 to "
         "2147483647"},
        {head + Essentials + "DestFields=id|name|id\r\n",
         "the key DestFields has the value \"id|name|id\", which names the field \"id\" twice "
         "(\"/\" becomes \"_\"): one of its values would be lost"},
        {head + Essentials + "DestFields=a/b|a_b\r\n", "names the field \"a_b\" twice"},
        {head + Essentials + "DestFields=_id|a|a.b\r\n",
         "the key DestFields has the value \"_id|a|a.b\", which names the field \"a\" both as a "
         "value and as the document of \"a.b\""},
        {head + Essentials + "DestFields=_id|a..b\r\n",
         "the key DestFields has the value \"_id|a..b\", which names the field \"a..b\", whose "
         "path has an empty part (a dot at its start or end, or two side by side)"},
        {head + Essentials + "DestFields=_id.x|_id.$y\r\n",
         "which names the field \"_id.$y\", whose part \"$y\" starts with \"$\""},
        // A replication run follows tables along their keys, change by change.
        {"[Convert]\r\nConvertType=QueryToMongoCollection\r\nSql=select 1\r\n"
         "Collection=orders\r\nLoadType=Replicate\r\n",
         "the key LoadType has the value \"Replicate\", but the session reads a query"},
        {"[Convert]\r\nConvertType=TableSetToMongoCollection\r\nSelectedItems=a,b\r\n"
         "Collection=orders\r\nLoadType=Replicate\r\n",
         "but the session puts several tables into one collection"},
        {head + Essentials + "LoadType=Replicate\r\nDestFields=id|name\r\n",
         "no column of the item \"orders\" goes to the field _id (DestFields \"id|name\"): a "
         "replication run replaces and deletes documents by their _id"},
        {head + Essentials + "LoadType=Replicate\r\nIncrementalColumn=changed\r\n",
         "the key LoadType has the value \"Replicate\", but the key IncrementalColumn has the "
         "value \"changed\": a replication run reads every row once"},
        {head + Essentials + "LoadType=replicate\r\nPartition=1/2\r\n",
         "but the key Partition has the value \"1/2\""},
        {head + Essentials + "LoadType=Replicate\r\nVerify=1\r\n",
         "but the key Verify has the value \"1\""},
        {head + Essentials + "LoadType=Replicate\r\nEmbeddings=lines\r\n",
         "the key Embeddings of [Convert] has the value \"lines\": changes to embedded tables "
         "are not followed"},
        {head + Essentials + "LoadType=Replicate\r\nNewColumns=Sometimes\r\n",
         "the key NewColumns has the value \"Sometimes\"; it must be Add, Ignore or Stop"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Reason);
        WriteFile(sessionFile, c.Content);
        // The log file and the recorded calls are cleared, so each case is judged on its own run.
        std::remove(logFile.c_str());
        source.calls.clear();
        EXPECT_FALSE(run({"server=db", "session=" + sessionFile}));
        EXPECT_EQ(processor.ExitCode(), ExitNotStarted);
        EXPECT_TRUE(source.calls.empty());
        EXPECT_EQ(TScriptedExecutor::Runs, 0);
        const std::string text = log();
        // rfind at offset 0 requires the log to start with this error, so nothing, not even the
        // session's info line, comes before it.
        EXPECT_EQ(text.rfind("[error]\tinvalid session file: " + sessionFile + ": ", 0), 0u)
            << text;
        EXPECT_NE(text.find(c.Reason), std::string::npos) << text;
    }
}

// "writers" overrides every session's Writers through the MongoDB convert object factory; a
// value no run can use is refused before any logon.
TEST_F(TDBToMongoCmdLineProcessorTest, WritersParameterReachesTheFactoryOrIsRefused)
{
    TMongoConvertObjectFactory convertFactory;
    // With a convert factory plugged in, writers= overrides every session: WritersFor(2) gives 3
    // here, while a factory without an override gives back the count it was asked for.
    processor.SetMongoConvertObjectFactory(&convertFactory);
    EXPECT_TRUE(run({"session=" + sessionFile, "Writers=3"}));
    EXPECT_EQ(convertFactory.Writers, 3);
    EXPECT_EQ(convertFactory.WritersFor(2), 3);
    EXPECT_EQ(processor.ExitCode(), ExitSuccess);
    // Values outside 1 to 16, or ones that are not whole numbers, are refused before any logon,
    // with the parameter quoted as given.
    for (const char *value : {"0", "17", "two", "-1"}) {
        SCOPED_TRACE(value);
        std::remove(logFile.c_str());
        source.calls.clear();
        EXPECT_FALSE(run({"session=" + sessionFile, std::string("writers=") + value}));
        EXPECT_EQ(processor.ExitCode(), ExitNotStarted);
        EXPECT_TRUE(source.calls.empty());
        EXPECT_EQ(log(), std::string("[error]\twriters=") + value +
                             ": a whole number from 1 to 16 expected\n");
    }
    TMongoConvertObjectFactory untouched;
    EXPECT_EQ(untouched.WritersFor(5), 5);
}

// resnapshot= and until= belong to replication runs, which take no verify= or partition=;
// whatever cannot run together is refused before any logon.
TEST_F(TDBToMongoCmdLineProcessorTest, ReplicationParametersAreRefusedWhereTheyCannotRun)
{
    const std::string replicate = folder + "/replicated.uld";
    // The replicating session maps a column to _id so that the session itself is valid and only
    // the parameter is judged.
    WriteFile(replicate, "[Convert]\r\nConvertType=TableToMongoCollection\r\n" + Essentials +
                             "LoadType=Replicate\r\nDestFields=_id|name\r\n");
    struct TCase
    {
        std::string Session;
        std::string Parameter;
        std::string Message;
    };
    const TCase cases[] = {
        {sessionFile, "until=caughtup",
         "until=caughtup: only a session with LoadType=Replicate follows the binary log"},
        {sessionFile, "resnapshot=1",
         "resnapshot=1: only a session with LoadType=Replicate follows the binary log"},
        {replicate, "until=forever", "until=forever: caughtup expected"},
        {replicate, "resnapshot=yes", "resnapshot=yes: 1 or 0 expected"},
        {replicate, "verify=1", "verify=1: a session with LoadType=Replicate keeps its "
                                "collections in step with their tables"},
        {replicate, "partition=1/2", "partition=1/2: a session with LoadType=Replicate reads "
                                     "every row of its tables once"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Parameter);
        std::remove(logFile.c_str());
        source.calls.clear();
        EXPECT_FALSE(run({"session=" + c.Session, c.Parameter}));
        EXPECT_EQ(processor.ExitCode(), ExitNotStarted);
        EXPECT_TRUE(source.calls.empty());
        EXPECT_EQ(TScriptedExecutor::Runs, 0);
        EXPECT_NE(log().find(c.Message), std::string::npos) << log();
    }
    // A session of another Load Type is not hurt by the parameters' plain values.
    EXPECT_TRUE(run({"session=" + sessionFile, "resnapshot=0"}));
    EXPECT_EQ(processor.ExitCode(), ExitSuccess);
}

TEST_F(TDBToMongoCmdLineProcessorTest, HelpPrintsTheUsageAndRunsNothing)
{
    for (const char *help : {"help", "--help"}) {
        out.str("");
        // Both spellings print the usage to out and return ExitSuccess; the two-argument Run is
        // used, since no error stream is needed.
        EXPECT_TRUE(processor.Run({help}, out));
        EXPECT_EQ(out.str(), TDBToMongoCmdLineProcessor::UsageText());
        EXPECT_NE(out.str().find("  2  the run could not start"), std::string::npos);
        EXPECT_NE(out.str().find("  verify=1  "), std::string::npos);
        EXPECT_NE(out.str().find("  3  verify=1: "), std::string::npos);
        EXPECT_NE(out.str().find("  until=caughtup  "), std::string::npos);
        EXPECT_NE(out.str().find("  4  a replication run: "), std::string::npos);
        EXPECT_EQ(processor.ExitCode(), ExitSuccess);
    }
    EXPECT_TRUE(source.calls.empty());
    // Help counts only when it is the sole parameter.
    EXPECT_FALSE(TDBToMongoCmdLineProcessor::IsHelpRequest({"help", "session=x"}));
}
