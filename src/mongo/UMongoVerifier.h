#pragma once

#include "UBsonDocument.h"
#include "UItemVerifier.h"
#include "UMongoWriter.h"

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TDataReader;
class TTableStruct;

// Holds what a run wrote into its collection against the rows of its source, read again: the
// rows are typed by a writer that takes the run's column kinds, so a row becomes exactly the
// document the run sent, and documents are compared by their BSON bytes, field by field.
//
// With a column going to _id (a plain key or a composite one) every document is found by its
// row: the collection's _ids are read once, each row of the run's range must have its
// document, a seeded random sample of the rows must equal theirs field by field, and the
// documents no row of the whole table has are counted (orphans). Without one only counts can
// be compared.
class TMongoVerifier
{
public:
    using TSay = std::function<void(const std::string &)>;

    // runWriter: the item's writer after its run (its connection, fields and column kinds);
    // sourceStruct: the source's columns, as the run's writer was given them.
    TMongoVerifier(TMongoWriter &runWriter, TTableStruct *sourceStruct);

    static constexpr int DefaultSampleSize = 1000;
    static constexpr uint64_t DefaultSeed = 20240611;
    // Differences told in the log; the others are only counted.
    static constexpr int ReportedDifferences = 5;
    int SampleSize = DefaultSampleSize;
    uint64_t Seed = DefaultSeed;
    // Asked between rows and documents: true ends the read under way (ReadRange,
    // ReadWholeTable, CompareWithCollection) early, and Stopped tells so. Empty: never.
    std::function<bool()> StopRequested;
    // A read ended early for StopRequested: what was read proves nothing.
    bool Stopped() const { return m_stopped; }

    // Whether a column goes to _id, so that each row's document can be found.
    bool KeyGoesToId() const { return m_keyGoesToId; }

    // With a key going to _id, in this order:
    // ReadRange: the rows of the run's range, the reader open on its first row and giving
    // the columns the writer took; sourceRows: their count, as the server counted them for
    // the same condition.
    void ReadRange(TDataReader &reader, int64_t sourceRows);
    // ReadWholeTable: the rows of the whole table, when the run's range was only part of it
    // (without it the range is taken as the whole table), for the documents without a row.
    void ReadWholeTable(TDataReader &reader);
    // CompareWithCollection: reads the collection once, finding each row's document, comparing
    // the sample's and counting the documents without a row; tells the counts and the first
    // differences (Stopped, telling nothing, when StopRequested ends it). One pass: servers that
    // find documents by scanning (FerretDB) would read the collection once per _id asked for.
    TVerifyOutcome CompareWithCollection(const TSay &say);
    // Documents of the collection whose _id no source row has, after CompareWithCollection.
    int64_t Orphans() const { return m_orphans; }

    // Without a key going to _id: sourceRows against the collection's documents when the
    // run's range is all the collection holds (wholeCollection), else against the rows the
    // run wrote (not for a dry run's rowsWritten of -1: skipped).
    TVerifyOutcome VerifyCounts(int64_t sourceRows, int64_t rowsWritten, bool wholeCollection,
                                const TSay &say);

    // The documents of the collection, by the server's count.
    int64_t CollectionCount();

private:
    struct TRangeRow
    {
        int64_t Ordinal = 0;
        bool Found = false;
    };
    // The current row as the run's writer typed it, encoded.
    std::string typeRow(TDataReader &reader);
    // The _id element of an encoded document as a set key: its type and value bytes.
    static std::string idKeyOf(std::string_view document);
    // The _id of such a key, as the log shows it.
    static std::string idTextOf(const std::string &idKey);
    // The ordinals (from 0) of the rows to compare, in order.
    std::vector<int64_t> drawSample(int64_t rows) const;
    // Answers the fields that differ, told while fewer than ReportedDifferences were.
    int64_t compareDocument(const std::string &idKey, std::string_view written,
                            std::string_view stored, const TSay &say);
    void tell(const std::string &line, const TSay &say);
    // Whether StopRequested asks to stop, remembered for Stopped.
    bool stopping();

    TMongoWriter &m_runWriter;
    TMongoWriter m_typer;
    bool m_keyGoesToId = false;
    int64_t m_sourceRows = 0;
    int64_t m_rowsRead = 0;
    // The range's rows by _id, and the sampled ones' documents.
    std::unordered_map<std::string, TRangeRow> m_rangeRows;
    std::unordered_map<std::string, std::string> m_sample;
    // Rows of the range whose _id an earlier row of it had, with the first of them.
    int64_t m_duplicates = 0;
    std::string m_firstDuplicate;
    // The _ids of the whole table, when it was read apart from the range.
    std::unordered_set<std::string> m_tableIds;
    bool m_tableRead = false;
    int64_t m_orphans = 0;
    int64_t m_reported = 0;
    bool m_stopped = false;
};
