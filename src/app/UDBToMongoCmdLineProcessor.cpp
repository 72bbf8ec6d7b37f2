/*
 * Carries out an unattended MySQL-to-MongoDB run. Run answers a help request with the usage text;
 * otherwise it calls Execute, which opens the log and calls Process. Process reads and checks the
 * option parameters, logs on to both servers and checks that split and embedding tables can be
 * read. It then either stops (no session) or runs the session through TConvertSessionCmdHandler
 * or, for a Replicate session, TReplicationRun. Each refusing step logs why and answers false,
 * which Process turns into exit code 2. m_started separates code 1 from code 2 when an error
 * escapes.
 */
#include "UDBToMongoCmdLineProcessor.h"

#include "UCmdLineLogon.h"
#include "UConvertSession.h"
#include "UConvertSessionCmdHandler.h"
#include "UDBObjectFactory.h"
#include "UExceptions.h"
#include "UFileUtils.h"
#include "UMongoCollectionDestOptions.h"
#include "UMongoConvertObjectFactory.h"
#include "UMongoObjectFactory.h"
#include "UMongoWriterPool.h"
#include "UMyIniFile.h"
#include "UMysqlDBLogonOption.h"
#include "UOutputer.h"
#include "UPartitionParameter.h"
#include "UReplicationRun.h"
#include "USessionFileCheck.h"
#include "USessionObjectFactory.h"
#include "UStopSignals.h"
#include "UStringUtils.h"
#include "UTableSourceOptions.h"
#include "UUniConnection.h"
#include "UUniDBReader.h"

#include <algorithm>
#include <cstdlib>

#include <iostream>
#include <optional>

namespace {

// Section names in the session file: the two logons, and the main section whose keys Verify,
// LoadType, Partition and PartitionBounds are read below.
const char *const SourceSection = "SourceDB";
const char *const TargetSection = "TargetDB";
const char *const MainSection = "Convert";

} // namespace

bool TDBToMongoCmdLineProcessor::IsHelpRequest(const std::vector<std::string> &parameters)
{
    // Only a single parameter spelled exactly help or --help is a help request. HELP, or help
    // among other parameters, is treated as an ordinary parameter.
    return parameters.size() == 1 && (parameters[0] == "help" || parameters[0] == "--help");
}

std::string TDBToMongoCmdLineProcessor::UsageText()
{
    // Printed to the out stream on a help request, with exit code 0. It documents the parameter
    // names, defaults and exit codes that the methods below read and set.
    return "Usage: tarvelox name=value ...\n"
           "       tarvelox help | --help\n"
           "\n"
           "Without parameters tarvelox opens its window. With parameters it runs a saved\n"
           "convert session unattended: it logs on to MySQL and MongoDB, runs the session\n"
           "and writes its progress and outcome to the log file.\n"
           "\n"
           "Parameters (names compare without regard to case; no blank before the \"=\";\n"
           "quote a value that holds blanks, e.g. session=\"/my sessions/orders.uld\"):\n"
           "  session=FILE      the session file to run (.uld, .ulq, .uls or .ula); without\n"
           "                    it the run only logs on to both servers\n"
           "  logfile=FILE      the log file; lines are appended; without it nothing is logged\n"
           "  MySQL logon:      mysql_server, mysql_port, mysql_database, mysql_username,\n"
           "                    mysql_password, mysql_unicode (or server, port, database,\n"
           "                    username, password, unicode)\n"
           "  MongoDB logon:    mongo_host, mongo_port (default 27017), mongo_database,\n"
           "                    mongo_username, mongo_password (or Host, Port, Database,\n"
           "                    Username, Password); optional mongo_auth_database,\n"
           "                    mongo_tls=1, mongo_ca_file, mongo_allow_invalid_certificates=1\n"
           "  Time-outs, in seconds (0: as long as the system lets a call wait):\n"
           "                    mongo_connect_timeout (default 20; bounds the connect and the\n"
           "                    whole logon), mongo_reply_timeout (default 300; each reply, from\n"
           "                    request to last byte), mysql_connect_timeout (default 15),\n"
           "                    mysql_read_timeout, mysql_write_timeout (default 600 each)\n"
           "  mysql_source_time_zone=ZONE  the zone the source's DATETIME and DATE values\n"
           "                    were written in, an IANA name (Europe/Berlin) or an offset\n"
           "                    (+02:00): each becomes the instant it names there. Overrides\n"
           "                    the session's [SourceDB] SourceTimeZone, which holds for a\n"
           "                    logon from parameters too; without either they are taken as\n"
           "                    UTC. TIMESTAMP values are always the instants they hold\n"
           "  mysql_raise_max_allowed_packet=1  raise the server's max_allowed_packet to\n"
           "                    500 MiB after logon (a server-wide setting; off by default)\n"
           "  writers=N         MongoDB connections that write at once, 1 to 16 (default: the\n"
           "                    session's Writers, else automatic: one, and more while the\n"
           "                    writers hold the run back; 1 writes over one connection)\n"
           "  full=1            a session with an IncrementalColumn reads the whole table\n"
           "                    this once instead of the rows from its mark on; the new mark\n"
           "                    is stored when the run succeeds\n"
           "  resume=1          a run of one keyed table that broke off (server gone, process\n"
           "                    killed) continues after the last row the target held; Append\n"
           "                    needs a column going to _id, whose rows already stored are\n"
           "                    taken as written. Replace and incremental runs start again\n"
           "An incremental session (IncrementalColumn, with LoadType=Upsert) keeps the mark of\n"
           "its last successful run in the file <session file>.state beside it; a run of one\n"
           "keyed table keeps there how far it got, cleared when it succeeds.\n"
           "  dryrun=1          read and check every row as the run would (typing, sizes,\n"
           "                    what the server can store) but write nothing to MongoDB: no\n"
           "                    drop, no collection, no claim, no bad-row file; the log tells\n"
           "                    per item the rows that would be rejected, by reason, and the\n"
           "                    exit code is 1 when there are any\n"
           "  verify=1          after each item that converted completely, hold the target\n"
           "                    against the source: the rows of the run's range (its part,\n"
           "                    its incremental mark) against their documents by _id, 1,000\n"
           "                    random rows field by field, and the documents without a source\n"
           "                    row are counted; without a column going to _id only counts.\n"
           "                    The log says \"verified\" or the first differences (default: the\n"
           "                    session's Verify, else 0). With dryrun=1 nothing is written and\n"
           "                    the target is checked as it stands\n"
           "  partition=K/N     read only the K-th of N ranges of each table's key (default:\n"
           "                    the session's Partition); N runs with K = 1 to N read every\n"
           "                    row once. partition=k8s takes K - 1 from JOB_COMPLETION_INDEX\n"
           "                    and N from JOB_COMPLETIONS. Needs Load Type Append or Upsert\n"
           "                    and tables with a primary or non-null unique key\n"
           "  partition_bounds=values  divide number and date keys by sampled key values\n"
           "                    (equal row counts) rather than by their span (the default,\n"
           "                    \"span\"; other keys are always divided by values)\n"
           "  resnapshot=1      a session with LoadType=Replicate copies its tables anew (a\n"
           "                    new snapshot) instead of continuing from its checkpoint\n"
           "  until=caughtup    a replication run ends once the changes up to the log's end\n"
           "                    (as its stream opened) are applied; without it the run goes\n"
           "                    on until SIGTERM or SIGINT ends it at a checkpoint\n"
           "A session with LoadType=Replicate copies its tables inside a consistent snapshot,\n"
           "then applies every insert, update and delete of the server's binary log; it\n"
           "continues from its checkpoint (in <session file>.state and the collection\n"
           "tarvelox_replication) on every start.\n"
           "A password may be given as env:NAME: it is read from the environment variable\n"
           "NAME at logon. Password values are overwritten in the process list once read.\n"
           "When any parameter name contains \"server\" or \"database\", both logons take their\n"
           "values from the parameters; otherwise from the session file's sections [SourceDB]\n"
           "and [TargetDB].\n"
           "\n"
           "Exit codes:\n"
           "  0  every item of the session was converted completely (without a session:\n"
           "     both logons succeeded); a replication run caught up (until=caughtup) or\n"
           "     was stopped by a signal at a checkpoint\n"
           "  1  the session ran, but at least one item failed or was converted only partly\n"
           "     (rows rejected, error allowance exceeded), or a replication run failed or\n"
           "     stopped at a change it cannot follow (a table dropped); see the log file\n"
           "  2  the run could not start: a logon failed, the session file is missing,\n"
           "     invalid or damaged, a split run (partition=) cannot be split so, a table to\n"
           "     replicate has no key or the server's binary log cannot be followed, or the\n"
           "     log file cannot be written\n"
           "  3  verify=1: every item converted completely, but the target differs from the\n"
           "     source (a row without its document, a sampled field that differs) or the\n"
           "     check could not be made; the log tells the first differences\n"
           "  4  a replication run: the binary log its checkpoint needs is no longer on the\n"
           "     server (purged); run with resnapshot=1 to copy the tables anew\n";
}

bool TDBToMongoCmdLineProcessor::Run(const std::vector<std::string> &parameters, std::ostream &out)
{
    // Any error that escapes Execute goes to standard error in this form.
    return Run(parameters, out, std::cerr);
}

bool TDBToMongoCmdLineProcessor::Run(const std::vector<std::string> &parameters, std::ostream &out,
                                     std::ostream &err)
{
    // A help request opens no log file and logs on to nothing.
    if (IsHelpRequest(parameters)) {
        out << UsageText();
        SetExitCode(ExitSuccess);
        return true;
    }
    // Reset so that a second Run on the same object starts as not started, with exit code 2 until
    // a step sets another code.
    m_started = false;
    SetExitCode(ExitNotStarted);
    try {
        const bool result = Execute(parameters);
        // A false answer must never leave code 0. For example, if a step set 0 and the run then
        // fails, the code becomes 1 if the session had started and 2 otherwise. A code already set
        // to 1, 2, 3 or 4 stays.
        if (!result && ExitCode() == ExitSuccess)
            SetExitCode(m_started ? ExitItemsFailed : ExitNotStarted);
        return result;
    } catch (const std::exception &error) {
        // Only a failure to log gets here; the log file cannot tell it.
        TLog::GetLogger("Global").Error(error.what());
        err << "tarvelox: " << error.what() << std::endl;
        // The same rule applies here: once writing may have begun, the failure is 1, otherwise 2.
        SetExitCode(m_started ? ExitItemsFailed : ExitNotStarted);
        return false;
    }
}

bool TDBToMongoCmdLineProcessor::Run(const std::vector<std::string> &parameters)
{
    // The one-argument form prints help to standard output and errors to standard error.
    return Run(parameters, std::cout);
}

bool TDBToMongoCmdLineProcessor::Process()
{
    // From here on a signal stops the run as the Stop button does, logon included.
    const TStopSignals signals;
    // An empty session value is allowed; such a run only logs on to both servers.
    SetSessionFile(ParamValue("session"));
    // The order matters. readReplication uses m_dryRun, m_verify and m_partition, so readDryRun,
    // readVerify and readPartition must come first. The first refusal stops the chain, so only one
    // problem is logged per run.
    if (!readWriters() || !readDryRun() || !checkSession() || !readVerify() || !readPartition() ||
        !readReplication()) {
        SetExitCode(ExitNotStarted);
        return false;
    }
    // Each check logs its own reason before answering false, so any failure here is exit code 2,
    // reached before the session runs.
    if (!logon() || !checkPartitionedTables() || !checkEmbeddingTables()) {
        SetExitCode(ExitNotStarted);
        return false;
    }
    // Without a session the run is a logon test. It ends with 0 when both logons succeeded, or 1
    // when a stop signal came meanwhile.
    if (SessionFile().empty()) {
        SetExitCode(ExitSuccess);
        if (const int signal = TStopSignals::Received(); signal != 0) {
            Logger().Info("Stopped by signal " + std::to_string(signal));
            SetExitCode(ExitItemsFailed);
        }
    } else {
        // runSession sets the exit code itself. Process still answers true when items failed, so
        // the outcome is read from ExitCode, not from the answer.
        runSession();
    }
    return true;
}

bool TDBToMongoCmdLineProcessor::checkSession()
{
    // A missing file or a foreign extension is reported after the logon, as always.
    const std::string &sessionFile = SessionFile();
    TSessionObjectFactory *factory = SessionObjectFactory();
    // Only a readable session of a known kind has its content checked here.
    if (sessionFile.empty() || !factory || !FileExists(sessionFile) ||
        !factory->IsValidSessionFile(sessionFile))
        return true;
    try {
        // Only ESessionFileInvalid becomes a logged refusal. Any other exception leaves Process,
        // is logged by Execute and ends the run with code 2.
        factory->CheckSessionContent(sessionFile);
    } catch (const ESessionFileInvalid &error) {
        Logger().Error("invalid session file: " + sessionFile + ": " + error.Message());
        return false;
    }
    return true;
}

bool TDBToMongoCmdLineProcessor::readWriters()
{
    // ParamValue already trims. An empty value leaves the convert factory's Writers as it was, so
    // the session's own setting applies.
    const std::string text = Trim(ParamValue("writers"));
    if (text.empty())
        return true;
    // Parsed as 64 bits, so a huge number fails the range check instead of wrapping. For example,
    // writers=0, writers=abc and writers=99999999999 are all refused.
    const std::optional<int64_t> writers = TryStrToInt64(text);
    if (!writers || *writers < 1 || *writers > TMongoWriterPool::MaxWriters) {
        Logger().Error("writers=" + text + ": a whole number from 1 to " +
                       std::to_string(TMongoWriterPool::MaxWriters) + " expected");
        return false;
    }
    // Without a MongoDB convert factory the value is still checked but changes nothing.
    if (m_mongoConvertObjectFactory)
        m_mongoConvertObjectFactory->Writers = static_cast<int>(*writers);
    return true;
}

bool TDBToMongoCmdLineProcessor::readDryRun()
{
    const std::string text = Trim(ParamValue("dryrun"));
    // Only the exact text 1 turns a dry run on. Empty or 0 leave it off, and anything else, such
    // as yes or true, is refused.
    m_dryRun = text == "1";
    if (text.empty() || text == "0" || text == "1")
        return true;
    Logger().Error("dryrun=" + text + ": 1 or 0 expected");
    return false;
}

bool TDBToMongoCmdLineProcessor::readVerify()
{
    std::string text = Trim(ParamValue("verify"));
    std::string origin = "verify=";
    // The session's Verify counts only when the parameter is absent and the file exists. The error
    // names where the bad value came from, for example "the session's Verify=yes: 1 or 0
    // expected".
    if (text.empty() && !SessionFile().empty() && FileExists(SessionFile())) {
        text = Trim(TMyIniFile(SessionFile()).ReadString(MainSection, "Verify", ""));
        origin = "the session's Verify=";
    }
    // As with dryrun, only the exact text 1 turns checking on.
    m_verify = text == "1";
    if (text.empty() || text == "0" || text == "1")
        return true;
    Logger().Error(origin + text + ": 1 or 0 expected");
    return false;
}

bool TDBToMongoCmdLineProcessor::sessionReplicates() const
{
    // Opens the session file anew for each call. A missing file or an empty name counts as not
    // replicating.
    return !SessionFile().empty() && FileExists(SessionFile()) &&
           TMongoCollectionDestOptions::IsReplicate(
               TMyIniFile(SessionFile()).ReadString(MainSection, "LoadType", ""));
}

bool TDBToMongoCmdLineProcessor::readReplication()
{
    // This reads the session's LoadType before the session has been checked as valid; an
    // unreadable file simply does not replicate.
    m_replicate = sessionReplicates();
    const std::string resnapshot = Trim(ParamValue("resnapshot"));
    const std::string until = Trim(ParamValue("until"));
    // until is matched without regard to case, so CaughtUp works. resnapshot must be exactly 1 to
    // take effect.
    m_resnapshot = resnapshot == "1";
    m_untilCaughtUp = LowerCase(until) == "caughtup";
    if (!resnapshot.empty() && resnapshot != "0" && resnapshot != "1") {
        Logger().Error("resnapshot=" + resnapshot + ": 1 or 0 expected");
        return false;
    }
    if (!until.empty() && !m_untilCaughtUp) {
        Logger().Error("until=" + until + ": caughtup expected");
        return false;
    }
    if (!m_replicate) {
        // A session of another Load Type copies once: there is nothing to catch up with.
        for (const auto &[name, text] : {std::pair{"resnapshot", resnapshot}, {"until", until}}) {
            if (text.empty() || text == "0")
                continue;
            Logger().Error(std::string(name) + "=" + text +
                           ": only a session with LoadType=Replicate follows the binary log");
            return false;
        }
        return true;
    }
    // A dry run of a Replicate session returns before the checks below, so verify=1 and a split
    // are not refused for it. runSession then runs it through the plain handler, which writes
    // nothing.
    if (m_dryRun) {
        Logger().Info("dryrun=1: the snapshot's rows are read and checked as a replication run "
                      "would copy them; the binary log is not read");
        return true;
    }
    if (m_verify) {
        Logger().Error("verify=1: a session with LoadType=Replicate keeps its collections in "
                       "step with their tables, so there is no finished copy to check; leave "
                       "verify out");
        return false;
    }
    // m_partition was already set by readPartition, which Process calls earlier.
    if (m_partition.IsSplit()) {
        Logger().Error("partition=" + m_partition.Text() +
                       ": a session with LoadType=Replicate reads every row of its tables once "
                       "and then follows the binary log; it is not split");
        return false;
    }
    return true;
}

bool TDBToMongoCmdLineProcessor::readPartition()
{
    // Reset first so that a failed parse leaves no part from an earlier call.
    m_partition = TKeyPartition();
    // The parameter wins over the session's Partition, and partition_bounds over its
    // PartitionBounds, in the same way.
    std::string text = ParamValue("partition");
    const bool haveSession = !SessionFile().empty() && FileExists(SessionFile());
    if (text.empty() && haveSession)
        text = Trim(TMyIniFile(SessionFile()).ReadString(MainSection, "Partition", ""));
    std::string bounds = ParamValue("partition_bounds");
    if (bounds.empty() && haveSession)
        bounds = Trim(TMyIniFile(SessionFile()).ReadString(MainSection, "PartitionBounds", ""));
    try {
        // Parse receives a lookup into the environment variables, so a value like k8s can be
        // resolved from them. Any Exception from Parse or ParseByValues ends the run with code 2.
        m_partition =
            TPartitionParameter::Parse(text, [](const char *name) { return std::getenv(name); });
        m_partition.ByValues = TKeyPartition::ParseByValues(bounds);
    } catch (const Exception &error) {
        Logger().Error(error.Message());
        return false;
    }
    // A whole run changes neither factory and logs no partition.
    if (!m_partition.IsSplit())
        return true;
    // Each part would empty the collection the others fill.
    if (haveSession) {
        const std::string loadType =
            Trim(TMyIniFile(SessionFile()).ReadString(MainSection, "LoadType", ""));
        // The Load Type is compared without regard to case. Without a session file this check
        // cannot be made and the split goes ahead.
        if (LowerCase(loadType) == "replace") {
            Logger().Error("partition=" + m_partition.Text() +
                           ": the session's Load Type is Replace, which would let each part "
                           "empty the collection the others fill; use Append or Upsert");
            return false;
        }
    }
    // The source factory gets the whole partition, and the MongoDB convert factory gets its text,
    // for example "2/4", as LeasePart.
    if (m_sourceObjectFactory)
        m_sourceObjectFactory->Partition = m_partition;
    if (m_mongoConvertObjectFactory)
        m_mongoConvertObjectFactory->LeasePart = m_partition.Text();
    // Logged so that each part's log file says which part it ran.
    Logger().Info("Partition " + m_partition.Text());
    return true;
}

bool TDBToMongoCmdLineProcessor::checkTables(
    const std::function<bool(const TTableSourceOptions *table)> &check)
{
    TSessionObjectFactory *factory = SessionObjectFactory();
    // A missing file or one of an unknown kind passes here; runSession reports it later.
    if (!factory || SessionFile().empty() || !FileExists(SessionFile()) ||
        !factory->IsValidSessionFile(SessionFile()))
        return true;
    try {
        const std::unique_ptr<TConvertSession> session = factory->CreateSession(SessionFile());
        // A factory that makes no session leaves nothing to check.
        if (!session)
            return true;
        // Each item is configured before its source options are read, and the first item that
        // check refuses ends the loop.
        for (int item = 0; item < session->ItemCount(); ++item) {
            session->ConfigureItem(item);
            // Null when the item reads a query rather than a table; each check decides what null
            // means.
            if (!check(session->Source<const TTableSourceOptions>()))
                return false;
        }
    } catch (const EInOutError &) {
        // EInOutError means the log file itself failed, so it is passed on rather than logged
        // there.
        throw;
    } catch (const std::exception &error) {
        // Any other failure to load the session refuses the run with exit code 2.
        Logger().Error(error.what());
        return false;
    }
    return true;
}

bool TDBToMongoCmdLineProcessor::checkPartitionedTables()
{
    if (!m_partition.IsSplit())
        return true;
    return checkTables([this](const TTableSourceOptions *table) {
        // A split run needs a table key to divide, so a query item refuses the whole run.
        if (!table) {
            Logger().Error("partition=" + m_partition.Text() +
                           ": the session reads a query, which has no key to divide");
            return false;
        }
        // An empty reading key means the table has no key that can be divided into ranges.
        if (table->Catalogue().ReadingKey().IsEmpty()) {
            Logger().Error(
                TTableSourceOptions::PartitionRefusal(table->SchemaName(), table->TableName()));
            return false;
        }
        return true;
    });
}

namespace {

// Why the embedding (and what it nests) cannot be read: a join column or a column to read that
// its table does not have, naming both; or empty. The server would refuse the run's statement
// only once rows were read.
std::string embeddingColumnProblem(const TTableSourceOptions &options, const TEmbedding &embedding,
                                   const std::string &parentSchema, const std::string &parentTable)
{
    // Asks the catalogue for a table's columns through a TEmbedding that carries only the schema
    // and table names.
    const auto columnsOf = [&options](const std::string &schema, const std::string &table) {
        TEmbedding named;
        named.Schema = schema;
        named.Table = table;
        return options.Catalogue().EmbeddableColumns(named);
    };
    // Column names are compared without regard to case.
    const auto has = [](const TStringList &columns, const std::string &column) {
        return std::any_of(columns.begin(), columns.end(),
                           [&column](const std::string &name) { return SameText(name, column); });
    };
    const auto qualified = [](const std::string &schema, const std::string &table) {
        return schema.empty() ? table : schema + "." + table;
    };
    // An embedding without a schema of its own is looked up in the item's schema.
    const std::string schema = embedding.Schema.empty() ? options.SchemaName() : embedding.Schema;
    const TStringList parentColumns = columnsOf(parentSchema, parentTable);
    const TStringList columns = columnsOf(schema, embedding.Table);
    // An empty column list covers both a missing table and one without columns.
    if (columns.IsEmpty())
        return "The embedding " + embedding.Field + " names the table " + embedding.Table +
               ", which has no columns or does not exist";
    const auto missing = [&](const std::string &what, const std::string &column,
                             const std::string &tableSchema, const std::string &table) {
        return "The embedding " + embedding.Field + " " + what + " the column " + column +
               ", which the table " + qualified(tableSchema, table) + " does not have";
    };
    // Checked in this order: parent join columns, child join columns, columns to read, then nested
    // embeddings. Only the first problem found is reported.
    for (const std::string &column : embedding.ParentColumns)
        if (!has(parentColumns, column))
            return missing("joins on", column, parentSchema, parentTable);
    for (const std::string &column : embedding.ChildColumns)
        if (!has(columns, column))
            return missing("joins on", column, schema, embedding.Table);
    for (const std::string &column : embedding.Columns)
        if (!has(columns, column))
            return missing("reads", column, schema, embedding.Table);
    for (const TEmbedding &nested : embedding.Nested) {
        // A nested embedding is checked with this embedding's table as its parent. For example, in
        // orders → lines → products, the products join is checked against lines' columns.
        const std::string problem =
            embeddingColumnProblem(options, nested, schema, embedding.Table);
        if (!problem.empty())
            return problem;
    }
    return std::string();
}

} // namespace

bool TDBToMongoCmdLineProcessor::checkEmbeddingTables()
{
    TSessionObjectFactory *factory = SessionObjectFactory();
    if (!factory || SessionFile().empty() || !FileExists(SessionFile()) ||
        !factory->IsValidSessionFile(SessionFile()))
        return true;
    // Most sessions embed nothing: they are not opened a second time for it.
    const TMyIniFile ini(SessionFile());
    const TStringList sections = ini.ReadSections();
    // A non-blank Embeddings value in any section, not only in an item's section, is enough to
    // load the session.
    if (std::none_of(sections.begin(), sections.end(), [&ini](const std::string &section) {
            return !Trim(ini.ReadString(section, "Embeddings", "")).empty();
        }))
        return true;
    return checkTables([this](const TTableSourceOptions *table) {
        // Query items and tables without embeddings pass.
        if (!table || table->Embeddings.IsEmpty())
            return true;
        // A table that has embeddings but no reading key is refused before its columns are looked
        // at.
        if (table->Catalogue().ReadingKey().IsEmpty()) {
            Logger().Error(
                TUniDBReader::EmbeddingRefusal(table->SchemaName(), table->TableName()));
            return false;
        }
        // The embeddings are checked as the catalogue resolves them. The first problem is logged
        // and refuses the run.
        for (const TEmbedding &embedding :
             table->Catalogue().ResolvedEmbeddings(table->Embeddings)) {
            const std::string problem =
                embeddingColumnProblem(*table, embedding, table->SchemaName(), table->TableName());
            if (!problem.empty()) {
                Logger().Error(problem);
                return false;
            }
        }
        return true;
    });
}

bool TDBToMongoCmdLineProcessor::logonFromParameters() const
{
    for (int i = 0; i < Params().Count(); ++i) {
        // Names are lower-cased, so Server=, mysql_database= or mongo_database= all switch both
        // logons to parameters. With only mongo_host= and session= given, both logons read the
        // session's sections instead.
        const std::string name = LowerCase(Params().Names(i));
        if (name.find("database") != std::string::npos || name.find("server") != std::string::npos)
            return true;
    }
    return false;
}

bool TDBToMongoCmdLineProcessor::sessionHasSection(const std::string &section) const
{
    if (SessionFile().empty())
        return false;
    // Opens the session file anew for each question.
    const TMyIniFile ini(SessionFile());
    return ini.SectionExists(section);
}

bool TDBToMongoCmdLineProcessor::logon()
{
    if (!m_sourceLogon && !m_targetLogon)
        return true;
    try {
        // Decided once for both logons: they use the parameters together or the session sections
        // together, never a mix.
        const bool fromParameters = logonFromParameters();
        // The source logs on first and must succeed before the target is tried.
        if (m_sourceLogon) {
            bool connected;
            if (fromParameters) {
                connected = m_sourceLogon->LogonFromParams(Params());
            } else if (sessionHasSection(SourceSection)) {
                connected = m_sourceLogon->LogonFromIni(SessionFile(), SourceSection);
            } else {
                Logger().Error("Can not logon Source DB, no cmd params, no ini values.");
                return false;
            }
            // A false answer ends the logon here without a message of its own.
            if (!connected)
                return false;
            // Set right after the source connects, before the table checks and the run.
            applySourceTimeZone();
        }
        // Without a MongoDB logon adapter, the source logon alone decides.
        if (!m_targetLogon)
            return true;
        if (fromParameters)
            return m_targetLogon->LogonFromParams(Params());
        if (sessionHasSection(TargetSection))
            return m_targetLogon->LogonFromIni(SessionFile(), TargetSection);
        Logger().Error("Can not logon Target DB, no cmd params, no ini values.");
        return false;
    } catch (const EInOutError &) {
        // The log file itself failed: nothing more can be logged there.
        throw;
    } catch (const std::exception &error) {
        // Any other logon failure is logged and ends the run with exit code 2.
        Logger().Error(error.what());
        return false;
    }
}

void TDBToMongoCmdLineProcessor::applySourceTimeZone()
{
    if (!m_sourceObjectFactory)
        return;
    TUniConnection &connection = m_sourceObjectFactory->GetConnection();
    // The parameter wins, also over a logon from the session's own section; without it the
    // logon's zone (the parameter's or the section's), else the session's SourceTimeZone,
    // which a logon from parameters would otherwise lose.
    std::string parameter = ParamValue("mysql_source_time_zone");
    // source_time_zone is accepted as a second name when mysql_source_time_zone is absent.
    if (parameter.empty())
        parameter = ParamValue("source_time_zone");
    // Only a zone given as a parameter is checked here; the logon's own zone is taken as the
    // connection holds it.
    const std::string logonZone = parameter.empty()
                                      ? connection.SourceTimeZone
                                      : CheckedSourceTimeZone("mysql_source_time_zone", parameter);
    // RunSourceTimeZone combines that zone with the session file's setting. An empty result logs
    // nothing.
    connection.SourceTimeZone = RunSourceTimeZone(logonZone, SessionFile());
    if (!connection.SourceTimeZone.empty())
        Logger().Info(
            "DATETIME and DATE values are read as written in the zone " +
            connection.SourceTimeZone +
            (parameter.empty() ? " ([SourceDB] SourceTimeZone)" : " (mysql_source_time_zone)"));
}

void TDBToMongoCmdLineProcessor::runSession()
{
    const std::string &sessionFile = SessionFile();
    // Refusals here set code 2 and return normally, so Process still answers true and the code
    // carries the outcome.
    if (!FileExists(sessionFile)) {
        Logger().Error("session file: " + sessionFile + " not exists.");
        SetExitCode(ExitNotStarted);
        return;
    }
    Logger().Info(sessionFile);
    TSessionObjectFactory *factory = SessionObjectFactory();
    if (!factory)
        throw EInvalidOperation("The command-line run has no session object factory");
    if (!factory->IsValidSessionFile(sessionFile)) {
        Logger().Error("invalid session file: " + sessionFile);
        SetExitCode(ExitNotStarted);
        return;
    }
    // A Replicate session in a dry run falls through to the plain handler below.
    if (m_replicate && !m_dryRun) {
        runReplication();
        return;
    }
    TConvertSessionCmdHandler handler(*factory);
    // full and resume are read only here, and only an exact 1 sets them; any other value leaves
    // them off without an error.
    handler.FullRead = Trim(ParamValue("full")) == "1";
    handler.Resume = Trim(ParamValue("resume")) == "1";
    if (m_partition.IsSplit())
        handler.Part = m_partition.Text();
    handler.SetDryRun(m_dryRun);
    handler.Verify = m_verify;
    if (m_verify && m_dryRun)
        Logger().Info("verify=1 with dryrun=1: the target is checked as it stands; nothing is "
                      "written");
    try {
        const bool succeeded = handler.Run(sessionFile, LogFile());
        // A failed item outweighs a difference: its rows are not all there to begin with.
        SetExitCode(!succeeded                      ? ExitItemsFailed
                    : handler.UnverifiedItems() > 0 ? ExitVerifyDifferences
                                                    : ExitSuccess);
    } catch (...) {
        // The exception goes on to Execute, which logs it. The code set here stays, because Run
        // replaces only a code of 0.
        m_started = handler.Started();
        SetExitCode(m_started ? ExitItemsFailed : ExitNotStarted);
        throw;
    }
}

void TDBToMongoCmdLineProcessor::runReplication()
{
    const std::string &sessionFile = SessionFile();
    // Not checked for null: runSession has already thrown when there is no factory.
    TSessionObjectFactory &factory = *SessionObjectFactory();
    if (!m_sourceObjectFactory || !m_mongoObjectFactory)
        throw EInvalidOperation("The command-line run has no source or MongoDB object factory");
    TReplicationSettings settings;
    settings.Resnapshot = m_resnapshot;
    settings.UntilCaughtUp = m_untilCaughtUp;
    settings.SessionFile = sessionFile;
    std::unique_ptr<TConvertSession> session;
    std::unique_ptr<TObject> outputerObject;
    try {
        // The new columns, the session and the outputer are all prepared before m_started is set,
        // so a failure among them ends with code 2.
        settings.NewColumns = ReadNewColumns(sessionFile);
        // A table dropped since the last run does not keep the run from meeting its drop.
        session = factory.CreateSessionWithoutPreview(sessionFile);
        outputerObject = factory.CreateOutputer(sessionFile, LogFile());
    } catch (const EInOutError &) {
        throw;
    } catch (const std::exception &error) {
        Logger().Error(error.what());
        SetExitCode(ExitNotStarted);
        return;
    }
    auto *outputer = dynamic_cast<TConvertOutputer *>(outputerObject.get());
    // A missing session or an outputer of another kind throws while m_started is still false, so
    // Execute logs it and the code stays 2.
    if (!session || !outputer)
        throw EInvalidOperation("The session object factory made no session or outputer");
    // From here on, an error that escapes Execute ends the run with code 1 instead of 2.
    m_started = true;
    TReplicationRun run(*session, m_sourceObjectFactory->GetConnection(),
                        m_mongoObjectFactory->GetConnection(), *outputer, settings);
    TReplicationOutcome outcome = TReplicationOutcome::Failed;
    {
        // A handler cannot reach the run safely; this thread passes the signal on. The run
        // ends after the batch it applies, at a checkpoint.
        const TStopSignalWatcher watcher([&run] { run.Stop(); });
        outcome = run.Run();
    }
    // Logged through the run's own outputer, so the session's log shows why it stopped.
    if (const int signal = TStopSignals::Received(); signal != 0)
        outputer->Message("Stopped by signal " + std::to_string(signal));
    // Each outcome maps to one code: Ended to 0, NotStarted to 2, Failed to 1 and LogPurged to 4.
    // A run stopped by a signal at a checkpoint therefore exits with 0 when it reports Ended.
    switch (outcome) {
    case TReplicationOutcome::Ended:
        SetExitCode(ExitSuccess);
        break;
    case TReplicationOutcome::NotStarted:
        SetExitCode(ExitNotStarted);
        break;
    case TReplicationOutcome::Failed:
        SetExitCode(ExitItemsFailed);
        break;
    case TReplicationOutcome::LogPurged:
        SetExitCode(ExitLogPurged);
        break;
    }
}
