// A run split into parts by partition=K/N: the parts, one after another or at once, write what
// one run writes, and a run that cannot be split so is refused before it starts. Runs the real
// tarvelox binary; pymongo reads back what arrived.
#include "EndToEndFixture.h"

#include "TestSupport.h"
#include "UFileUtils.h"

#include <sys/wait.h>

#include <fstream>
#include <regex>

namespace {

// Exit codes compared with each child's status; 2 is what every refused run must return, and the
// tests then also check that its collection stayed empty.
constexpr int ExitSuccess = 0;
constexpr int ExitNotStarted = 2;

// Builds the text of a one-table session with CRLF line ends, for WriteSession to store; only the
// source table, target collection, field list and load type vary, and KeyRangeRows=5 and
// LoadRowsType=All are the same in every case.
std::string session(const std::string &database, const std::string &table,
                    const std::string &collection, const std::string &destFields,
                    const std::string &loadType)
{
    return "[Convert]\r\nConvertType=TableToMongoCollection\r\nSourceType=Table\r\n"
           "DestType=MongoCollection\r\nSourceSchema=" +
           database + "\r\nSourceTable=" + table + "\r\nCollection=" + collection +
           "\r\nDestFields=" + destFields + "\r\nLoadType=" + loadType +
           "\r\nKeyRangeRows=5\r\nLoadRowsType=All\r\n";
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// Takes the documents by value and erases _id from each, so collections filled by different runs
// compare on content alone: where DestFields maps no _id (the pairs case), each run's documents
// get _id values of their own.
std::vector<TStoredDocument> withoutIds(std::vector<TStoredDocument> documents)
{
    for (TStoredDocument &document : documents)
        document.erase("_id");
    return documents;
}

// The Job manifest of the documentation, read as far as the test needs it.
struct TJobManifest
{
    std::string Session;
    std::vector<std::string> Arguments;
    std::map<std::string, std::string> Environment;
    int Completions = 0;
    int Parallelism = 0;
};

// Takes the text after the first colon, drops the leading spaces and one pair of surrounding
// double quotes, e.g. `value: "3"` gives 3 and `parallelism: 4` gives 4.
std::string yamlValue(const std::string &line)
{
    std::string value = line.substr(line.find(':') + 1);
    value = value.substr(value.find_first_not_of(' '));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

// Scans the YAML line by line on indentation and markers, with no parser: inSession gathers the
// literal block under "orders.uld: |", inArguments gathers the "- " items between the command
// markers, and name remembers the last "- name:" so that the next "value:" lands in Environment. A
// file that cannot be opened reads as an empty manifest, whose Completions of 0 fails the test's
// first assertion.
TJobManifest readManifest(const std::string &fileName)
{
    std::ifstream file(fileName);
    TJobManifest manifest;
    std::string line;
    bool inArguments = false;
    bool inSession = false;
    std::string name;
    while (std::getline(file, line)) {
        const size_t start = line.find_first_not_of(' ');
        // Blank lines become an empty text, so they match no rule below.
        const std::string text = start == std::string::npos ? "" : line.substr(start);
        // The block ends at the first non-blank line indented under 4 spaces; blank lines inside
        // it stay as empty session lines, and each line gets the CRLF session files use. This
        // check comes before the marker test, so the "orders.uld: |" line itself is not added, and
        // the line that ends the block still goes through the rules below.
        if (inSession) {
            if (start != std::string::npos && start < 4)
                inSession = false;
            else
                manifest.Session += (start == std::string::npos ? "" : text) + "\r\n";
        }
        // The rules are tried in order, so inside the command markers a "- name: x" line counts as
        // an argument, not as an environment name.
        if (text == "orders.uld: |")
            inSession = true;
        else if (text == "# tarvelox-job-command-begin")
            inArguments = true;
        else if (text == "# tarvelox-job-command-end")
            inArguments = false;
        else if (inArguments && text.rfind("- ", 0) == 0)
            manifest.Arguments.push_back(text.substr(2));
        else if (text.rfind("completions:", 0) == 0)
            manifest.Completions = std::stoi(yamlValue(text));
        else if (text.rfind("parallelism:", 0) == 0)
            manifest.Parallelism = std::stoi(yamlValue(text));
        else if (text.rfind("- name: ", 0) == 0)
            name = text.substr(8);
        else if (text.rfind("value: ", 0) == 0 && !name.empty())
            manifest.Environment[name] = yamlValue(text);
    }
    return manifest;
}

} // namespace

class TSplitRunTest : public TEndToEndTest
{
protected:
    // Runs the parts 1..count of the session, all at once or one after another, each with its
    // own log; answers each part's exit code.
    std::vector<int> RunParts(const std::string &file, int count, bool atOnce,
                              const std::vector<std::string> &extra = {})
    {
        std::vector<pid_t> children;
        std::vector<int> codes;
        for (int number = 1; number <= count; ++number) {
            // The part as K/N, e.g. number 2 of count 4 gives partition=2/4.
            const std::string part = std::to_string(number) + "/" + std::to_string(count);
            std::vector<std::string> arguments{TARVELOX_EXECUTABLE, "session=" + file,
                                               "logfile=" + m_folder + "/part" +
                                                   std::to_string(number) + ".log",
                                               "partition=" + part};
            for (const std::string &parameter : PrefixedLogonParameters())
                arguments.push_back(parameter);
            // Extra parameters come after the logon ones.
            arguments.insert(arguments.end(), extra.begin(), extra.end());
            // The child's output goes to partN.txt, apart from its log in partN.log.
            children.push_back(
                SpawnProcess(arguments, m_folder + "/part" + std::to_string(number) + ".txt"));
            // One after another: each part ends before the next starts, so codes are pushed in
            // part order.
            if (!atOnce)
                codes.push_back(wait(children.back()));
        }
        // At once: all parts are started first, then waited for in start order, so codes[K-1] is
        // still part K's code.
        if (atOnce)
            for (const pid_t child : children)
                codes.push_back(wait(child));
        return codes;
    }

    std::string PartLog(int number) const
    {
        return ReadFile(m_folder + "/part" + std::to_string(number) + ".log");
    }

    // Answers -1 for a failed spawn (negative pid), a failed waitpid, or a child that did not exit
    // normally (e.g. killed by a signal); otherwise its exit status.
    static int wait(pid_t child)
    {
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// Each table runs whole once, then as 2 parts one after another and as 4 parts at once, and each
// split collection must hold the same documents as the whole one.
TEST_F(TSplitRunTest, PartsOfASplitRunTogetherWriteWhatOneRunWrites)
{
    // Rows inserted out of key order; a text key under a case-insensitive collation, and a
    // composite key whose first column has few values.
    RunSql(R"SQL(
CREATE TABLE numbered (id BIGINT NOT NULL PRIMARY KEY, v INT NOT NULL);
INSERT INTO numbered SELECT seq * seq, seq FROM seq_1_to_61 ORDER BY RAND(3);
CREATE TABLE pairs (grp VARCHAR(10) COLLATE utf8mb4_general_ci NOT NULL, n INT NOT NULL,
    v INT NOT NULL, PRIMARY KEY (grp, n));
INSERT INTO pairs SELECT ELT(1 + seq % 5, 'b', 'A', 'a', 'é', 'E'), seq, seq
    FROM seq_1_to_47 ORDER BY RAND(7);
CREATE TABLE named (name VARCHAR(20) COLLATE utf8mb4_general_ci NOT NULL PRIMARY KEY,
    v INT NOT NULL);
INSERT INTO named SELECT CONCAT(CHAR(65 + seq % 26), '-', seq), seq FROM seq_1_to_53
    ORDER BY RAND(5);
)SQL");
    struct TCase
    {
        const char *Table;
        const char *Fields;
        const char *LoadType;
    };
    const TCase cases[] = {
        {"numbered", "_id|v", "Upsert"},
        {"pairs", "grp|n|v", "Append"},
        {"named", "_id|v", "Append"},
    };
    for (const TCase &table : cases) {
        SCOPED_TRACE(table.Table);
        const std::string whole = std::string(table.Table) + "_whole";
        ASSERT_EQ(RunSession(WriteSession(whole + ".uld", session(m_database, table.Table, whole,
                                                                  table.Fields, table.LoadType)),
                             PrefixedLogonParameters()),
                  ExitSuccess)
            << LogText();
        // Read back by v, which every table fills with seq, unique per row, so both sides come in
        // the same order.
        const std::vector<TStoredDocument> expected = withoutIds(Documents(whole, "v"));
        // All three tables have more than 40 rows (61, 47, 53), so the bound shows that the whole
        // run wrote its table.
        ASSERT_GT(expected.size(), 40u);
        for (const int count : {2, 4}) {
            SCOPED_TRACE(std::to_string(count) + " parts");
            const std::string collection = std::string(table.Table) + std::to_string(count);
            const std::string file =
                WriteSession(collection + ".uld", session(m_database, table.Table, collection,
                                                          table.Fields, table.LoadType));
            // Only the 4-part split runs its parts concurrently.
            const std::vector<int> codes = RunParts(file, count, count == 4);
            for (int number = 1; number <= count; ++number) {
                EXPECT_EQ(codes[number - 1], ExitSuccess) << PartLog(number);
                // Each part's log must name its own K/N and the table it split.
                EXPECT_TRUE(contains(PartLog(number), "Partition " + std::to_string(number) + "/" +
                                                          std::to_string(count) + " of `" +
                                                          m_database + "`.`" + table.Table +
                                                          "`: "))
                    << PartLog(number);
            }
            EXPECT_EQ(withoutIds(Documents(collection, "v")), expected);
        }
    }
}

TEST_F(TSplitRunTest, RunsThatCannotBeSplitAreRefusedBeforeAnythingRuns)
{
    RunSql("CREATE TABLE keyed (id INT PRIMARY KEY, v INT);"
           "INSERT INTO keyed VALUES (1, 1), (2, 2);"
           "CREATE TABLE heap (v INT);"
           "INSERT INTO heap VALUES (1);");
    struct TCase
    {
        const char *Table;
        const char *LoadType;
        const char *Partition;
        std::string Reason;
        // Empty unless a case sets it, so most runs pass an empty partition_bounds=.
        const char *Bounds = "";
    };
    const std::string expectation = ": a part K/N with 1 <= K <= N expected";
    const TCase cases[] = {
        {"keyed", "Append", "0/3", "partition=0/3" + expectation},
        {"keyed", "Append", "4/3", "partition=4/3" + expectation},
        {"keyed", "Append", "x", "partition=x" + expectation},
        {"keyed", "Append", "1/0", "partition=1/0" + expectation},
        {"keyed", "Append", "k8s",
         "partition=k8s (JOB_COMPLETION_INDEX=, JOB_COMPLETIONS=)" + expectation},
        {"keyed", "Replace", "1/2",
         "partition=1/2: the session's Load Type is Replace, which would let each part empty "
         "the collection the others fill; use Append or Upsert"},
        {"heap", "Append", "2/2",
         "The table " + m_database +
             ".heap has no primary key or unique key of non-null columns: a split run "
             "(partition=) cannot divide its rows between the parts"},
        {"keyed", "Append", "1/2", "partition_bounds=rows: span or values expected", "rows"},
    };
    for (const TCase &refused : cases) {
        SCOPED_TRACE(std::string(refused.Partition) + " " + refused.LoadType + " " +
                     refused.Table);
        std::vector<std::string> parameters = PrefixedLogonParameters();
        parameters.push_back(std::string("partition=") + refused.Partition);
        parameters.push_back(std::string("partition_bounds=") + refused.Bounds);
        // Each case rewrites the same session file and targets the same collection, so the empty
        // count below is checked after each refusal.
        const std::string file =
            WriteSession("refused.uld",
                         session(m_database, refused.Table, "refused", "id|v", refused.LoadType));
        EXPECT_EQ(RunSession(file, parameters, {{"JOB_COMPLETION_INDEX", ""}}), ExitNotStarted);
        EXPECT_TRUE(contains(LogText(), refused.Reason)) << LogText();
        EXPECT_EQ(Count("refused"), 0);
    }
}

TEST_F(TSplitRunTest, TheJobManifestsCommandLineRunsItsPartsAsOneRun)
{
    // The manifest comes from the source tree, so the test checks the command line shipped in the
    // documentation.
    const TJobManifest manifest = readManifest(TARVELOX_SOURCE_DIR "/docs/kubernetes-job.yaml");
    // More than one completion, so the run is actually split.
    ASSERT_GT(manifest.Completions, 1);
    // Parallelism equal to Completions means every pod may run at once; the pods below are all
    // started before any is waited for.
    EXPECT_EQ(manifest.Parallelism, manifest.Completions);
    ASSERT_EQ(manifest.Environment.at("JOB_COMPLETIONS"), std::to_string(manifest.Completions))
        << "Kubernetes does not pass the count: the manifest must";
    ASSERT_FALSE(manifest.Arguments.empty());
    RunSql(R"SQL(
CREATE TABLE orders (id INT NOT NULL PRIMARY KEY, customer VARCHAR(20), total DECIMAL(9, 2),
    placed DATETIME);
INSERT INTO orders SELECT seq * 7, CONCAT('customer ', seq % 9), seq * 1.25,
    '2026-01-01' + INTERVAL seq HOUR FROM seq_1_to_90 ORDER BY RAND(11);
)SQL");
    // The ConfigMap's session, on the test's database.
    const std::string sessionText = std::regex_replace(
        manifest.Session, std::regex("SourceSchema=shop"), "SourceSchema=" + m_database);
    const std::string sessionFile = WriteSession("orders.uld", sessionText);
    // What Kubernetes fills in: the $(NAME) references of the arguments, from the pod's
    // environment, here pointing at the test servers.
    std::map<std::string, std::string> environment = manifest.Environment;
    // The manifest's own values are kept for any name not overridden here; these point the $(NAME)
    // references at the test servers.
    environment["MYSQL_HOST"] = m_mysql.Host;
    environment["MYSQL_PORT"] = std::to_string(m_mysql.Port);
    environment["MYSQL_USER"] = m_mysql.User;
    environment["MYSQL_DATABASE"] = m_database;
    environment["MONGO_HOST"] = m_mongo.Host;
    environment["MONGO_PORT"] = std::to_string(m_mongo.Port);
    environment["MONGO_USER"] = m_mongo.User;
    environment["MONGO_DATABASE"] = m_database;
    environment["MONGO_AUTH_DATABASE"] = m_mongo.AuthDatabase;
    environment["MYSQL_PASSWORD"] = m_mysql.Password;
    environment["MONGO_PASSWORD"] = m_mongo.Password;
    std::vector<std::string> arguments{TARVELOX_EXECUTABLE};
    // The session= argument points at the local copy; every $(NAME) is replaced from environment,
    // and any "$(" left means the arguments refer to a variable the manifest does not provide.
    for (std::string argument : manifest.Arguments) {
        if (argument.rfind("session=", 0) == 0)
            argument = "session=" + sessionFile;
        for (const auto &[name, value] : environment)
            argument = std::regex_replace(argument, std::regex("\\$\\(" + name + "\\)"), value);
        EXPECT_EQ(argument.find("$("), std::string::npos) << argument;
        arguments.push_back(argument);
    }
    // SpawnProcess takes the environment as name/value pairs; each pod adds its own
    // JOB_COMPLETION_INDEX to a copy.
    std::vector<std::pair<std::string, std::string>> variables(environment.begin(),
                                                               environment.end());
    std::vector<pid_t> children;
    // JOB_COMPLETION_INDEX counts from 0, while the log below expects part index + 1, e.g. index 0
    // logs "Partition 1/N".
    for (int index = 0; index < manifest.Completions; ++index) {
        std::vector<std::pair<std::string, std::string>> pod = variables;
        pod.emplace_back("JOB_COMPLETION_INDEX", std::to_string(index));
        children.push_back(
            SpawnProcess(arguments, m_folder + "/pod" + std::to_string(index) + ".txt", pod));
    }
    for (size_t index = 0; index < children.size(); ++index) {
        int status = 0;
        // Waits in start order; a failed waitpid stops the test, since the pod's output would then
        // say nothing.
        ASSERT_EQ(waitpid(children[index], &status, 0), children[index]);
        const std::string output = ReadFile(m_folder + "/pod" + std::to_string(index) + ".txt");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == ExitSuccess) << output;
        EXPECT_TRUE(contains(output, "Partition " + std::to_string(index + 1) + "/" +
                                         std::to_string(manifest.Completions) + " of "))
            << "the log goes to the pod's output: " << output;
        // The session's zone holds for the parameter logon too.
        EXPECT_TRUE(contains(output, "DATETIME and DATE values are read as written in the zone "
                                     "Europe/Berlin ([SourceDB] SourceTimeZone)"))
            << output;
    }
    // One run of the same session, not split, into another collection.
    const std::string wholeFile =
        WriteSession("whole.uld", std::regex_replace(sessionText, std::regex("Collection=orders"),
                                                     "Collection=orders_whole"));
    // The whole run uses the parameter logon like the pods did, so the two collections differ only
    // in being split.
    ASSERT_EQ(RunSession(wholeFile, PrefixedLogonParameters()), ExitSuccess) << LogText();
    const std::vector<TStoredDocument> whole = Documents("orders_whole");
    // seq_1_to_90 inserted 90 orders.
    ASSERT_EQ(whole.size(), 90u);
    // Compared with _id and in read order, so the parts together must give the very same
    // documents.
    EXPECT_EQ(Documents("orders"), whole);
}

TEST_F(TSplitRunTest, ASessionOfSeveralTablesIsSplitTableByTable)
{
    RunSql(R"SQL(
CREATE TABLE by_number (id INT NOT NULL PRIMARY KEY, v INT NOT NULL);
INSERT INTO by_number SELECT seq * 3, seq FROM seq_1_to_30;
CREATE TABLE by_code (id VARCHAR(10) NOT NULL PRIMARY KEY, v INT NOT NULL);
INSERT INTO by_code SELECT CONCAT('c', seq), 100 + seq FROM seq_1_to_25;
CREATE TABLE unkeyed (id INT, v INT);
INSERT INTO unkeyed VALUES (1, 1000);
)SQL");
    // A table-set session over a comma-separated list of tables, always Append into one collection
    // with id and v.
    const auto tableSet = [this](const std::string &tables, const std::string &collection) {
        return "[Convert]\r\nConvertType=TableSetToMongoCollection\r\nSourceType=TableSet\r\n"
               "DestType=MongoCollection\r\nSourceStoreType=\r\nSourceSchema=" +
               m_database + "\r\nShowViews=0\r\nSelectedItems=" + tables +
               "\r\nCollection=" + collection +
               "\r\nLoadType=Append\r\nDestFields=id|v\r\nLoadRowsType=All\r\n";
    };
    ASSERT_EQ(RunSession(WriteSession("whole.uls", tableSet("by_number,by_code", "whole")),
                         PrefixedLogonParameters()),
              ExitSuccess)
        << LogText();
    const std::vector<TStoredDocument> whole = withoutIds(Documents("whole", "v"));
    // 30 rows of by_number and 25 of by_code.
    ASSERT_EQ(whole.size(), 55u);
    // Three parts at once over two tables; each table is split among the parts on its own key.
    const std::vector<int> codes =
        RunParts(WriteSession("parts.uls", tableSet("by_number,by_code", "parts")), 3, true);
    EXPECT_EQ(codes, (std::vector<int>{ExitSuccess, ExitSuccess, ExitSuccess}));
    EXPECT_EQ(withoutIds(Documents("parts", "v")), whole);

    // One table without a key refuses the whole run, before any table is read.
    const std::string refused =
        WriteSession("refused.uls", tableSet("by_number,unkeyed,by_code", "refused"));
    // Run one after another, both parts are refused with exit 2, each on its own check of the
    // keys.
    EXPECT_EQ(RunParts(refused, 2, false), (std::vector<int>{ExitNotStarted, ExitNotStarted}));
    // Only part 1's log is checked for the table named as lacking a key.
    EXPECT_TRUE(contains(PartLog(1), "The table " + m_database + ".unkeyed has no primary key"))
        << PartLog(1);
    // Not even by_number, listed before unkeyed, wrote a row.
    EXPECT_EQ(Count("refused"), 0);
}
