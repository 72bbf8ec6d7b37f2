#pragma once

#include "UCmdLineProcessor.h"
#include "UKeyPartition.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

class TDBObjectFactory;
class TMongoObjectFactory;
class TDBConvertObjectFactory;
class TMongoConvertObjectFactory;
class TTableSourceOptions;
class TCmdLineLogon;

// The unattended MySQL-to-MongoDB run: log on to both servers, from the parameters or from
// the session file's "SourceDB" and "TargetDB" sections, then run the session named by
// "session" and log what happened to "logfile".
class TDBToMongoCmdLineProcessor : public TCmdLineProcessor
{
public:
    // The factories the run works with; none is owned.
    void SetSourceObjectFactory(TDBObjectFactory *factory) { m_sourceObjectFactory = factory; }
    void SetMongoObjectFactory(TMongoObjectFactory *factory) { m_mongoObjectFactory = factory; }
    void SetDBConvertObjectFactory(TDBConvertObjectFactory *factory)
    {
        m_dbConvertObjectFactory = factory;
    }
    void SetMongoConvertObjectFactory(TMongoConvertObjectFactory *factory)
    {
        m_mongoConvertObjectFactory = factory;
    }
    // The logons over the source and the MongoDB object factory; a side without one is not
    // logged on to. Not owned.
    void SetSourceLogon(TCmdLineLogon *logon) { m_sourceLogon = logon; }
    void SetTargetLogon(TCmdLineLogon *logon) { m_targetLogon = logon; }

    // The whole run for the process's parameters: prints the usage text for a lone "help" or
    // "--help", otherwise executes. Never throws: a failure that escapes (a log file that
    // cannot be written) goes to the logger "Global" and to err (standard error unless
    // given). ExitCode tells the outcome afterwards.
    bool Run(const std::vector<std::string> &parameters, std::ostream &out, std::ostream &err);
    bool Run(const std::vector<std::string> &parameters, std::ostream &out);
    bool Run(const std::vector<std::string> &parameters);

    bool Process() override;

    static bool IsHelpRequest(const std::vector<std::string> &parameters);
    static std::string UsageText();

private:
    // False, with the reason logged, when the session file's content cannot run.
    bool checkSession();
    // The "writers" parameter into the MongoDB convert object factory; false, with the reason
    // logged, when it is no number of writers.
    bool readWriters();
    // The "dryrun" parameter: 1 checks every row and writes nothing, 0 (or none) runs; false,
    // with the reason logged, for any other text.
    bool readDryRun();
    // The "verify" parameter, else the session's Verify key: 1 checks each item after it
    // converted, 0 (or none) does not; false, with the reason logged, for any other text.
    bool readVerify();
    // The "partition" parameter, else the session's Partition key, into the source object
    // factory; false, with the reason logged, when it names no part or the session's Load
    // Type would let the parts undo each other.
    bool readPartition();
    // After the logon: false, with the table named, when a split run meets an item it cannot
    // divide (a query, or a table without a key to read it by).
    bool checkPartitionedTables();
    // A table that embeds rows must have a key to read them along, and its embeddings must
    // name what exists; else the run does not start.
    bool checkEmbeddingTables();
    // Opens the session once more and hands each item's table to check (null for a query),
    // which logs why and answers false to refuse the run; a session that cannot be opened so
    // is refused with its reason.
    bool checkTables(const std::function<bool(const TTableSourceOptions *table)> &check);
    bool logon();
    // After the source's logon: the zone its DATETIME values are read in, whichever way it
    // logged on (mysql_source_time_zone, else the logon's, else the session's [SourceDB]
    // SourceTimeZone); fails naming the key for a zone the system does not know.
    void applySourceTimeZone();
    bool logonFromParameters() const;
    bool sessionHasSection(const std::string &section) const;
    void runSession();
    // The session's Load Type is Replicate (its file says so).
    bool sessionReplicates() const;
    // The "resnapshot" and "until" parameters, and those a replication run refuses (verify=1,
    // partition=); false, with the reason logged, when they cannot run together.
    bool readReplication();
    // A replication run of the session (not a dry run): the snapshot, then the binary log's
    // changes until stopped or caught up.
    void runReplication();

    TDBObjectFactory *m_sourceObjectFactory = nullptr;
    TMongoObjectFactory *m_mongoObjectFactory = nullptr;
    TDBConvertObjectFactory *m_dbConvertObjectFactory = nullptr;
    TMongoConvertObjectFactory *m_mongoConvertObjectFactory = nullptr;
    TCmdLineLogon *m_sourceLogon = nullptr;
    TCmdLineLogon *m_targetLogon = nullptr;
    bool m_started = false;
    bool m_dryRun = false;
    bool m_verify = false;
    bool m_replicate = false;
    bool m_resnapshot = false;
    bool m_untilCaughtUp = false;
    TKeyPartition m_partition;
};
