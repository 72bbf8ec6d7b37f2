/*
 * Checks a finished run from a database source into a MongoDB collection by reading the source
 * again through a TMongoVerifier. TReaderSettings keeps the reader's range settings and puts them
 * back when Verify returns or throws. Each pass opens and closes the reader with a TOpenRead. When
 * the verifier reports that the key does not go to the id, only counts are compared. Otherwise the
 * run's range is read first, then the whole table when the run was split or incremental and the
 * collection has one source, then the collection is compared.
 */
#include "URunVerifier.h"

#include "UConvertItem.h"
#include "UDBSourceOptions.h"
#include "UExceptions.h"
#include "UMongoCollectionDestOptions.h"
#include "UMongoVerifier.h"
#include "UStringUtils.h"
#include "UUniDBReader.h"

#include <optional>

namespace {

// The reader's settings that the checks change, put back however they end: the run's mark
// above all, which the session stores once the run is done and which must not move to what a
// later read saw.
class TReaderSettings
{
public:
    // The copies are taken before anything is cleared, so the destructor restores the run's values
    // and not the cleared ones.
    explicit TReaderSettings(TUniDBReader &reader)
        : m_reader(reader), m_mark(reader.IncrementalMark), m_from(reader.IncrementalFrom),
          m_partition(reader.Partition), m_resumeAfter(reader.ResumeAfter),
          m_onSettledKey(reader.OnSettledKey)
    {
        // A resumed run's range began where the broken one did: the check takes it whole.
        reader.ResumeAfter.clear();
        // The callback is emptied for the check's reads, and the destructor gives it back.
        reader.OnSettledKey = nullptr;
    }
    // This runs during stack unwinding as well, so a failed check still leaves all five settings
    // as the run had them.
    ~TReaderSettings()
    {
        m_reader.IncrementalMark = m_mark;
        m_reader.IncrementalFrom = m_from;
        m_reader.Partition = m_partition;
        m_reader.ResumeAfter = m_resumeAfter;
        m_reader.OnSettledKey = m_onSettledKey;
    }
    TReaderSettings(const TReaderSettings &) = delete;
    TReaderSettings &operator=(const TReaderSettings &) = delete;

private:
    TUniDBReader &m_reader;
    std::optional<std::string> m_mark;
    std::optional<std::string> m_from;
    TKeyPartition m_partition;
    std::string m_resumeAfter;
    std::function<void(const std::string &)> m_onSettledKey;
};

// Opens the reader on its first row; closes it when done.
class TOpenRead
{
public:
    explicit TOpenRead(TDataReader &reader) : m_reader(reader)
    {
        reader.Open();
        // The reader is moved to row 1 only when the count is known and there is a row to go to.
        if (!reader.RowCountUnknown() && reader.RowCount() > 0)
            reader.GotoIndex(1);
    }
    ~TOpenRead() { m_reader.Close(); }
    TOpenRead(const TOpenRead &) = delete;
    TOpenRead &operator=(const TOpenRead &) = delete;

private:
    TDataReader &m_reader;
};

} // namespace

TVerifyOutcome TRunVerifier::Verify(TConvertItem &item, int64_t rowsWritten,
                                    const std::function<void(const std::string &)> &say)
{
    auto *source = item.Source<TDBSourceOptions>();
    auto *target = item.Target<TMongoCollectionDestOptions>();
    // A target of the right kind without a writer is skipped just like a wrong kind.
    if (!source || !target || !target->Writer()) {
        say("Only a MySQL source written into a MongoDB collection can be verified");
        return TVerifyOutcome::Skipped;
    }
    TDataReader *reader = source->DataReader();
    if (!reader)
        throw EInvalidOperation("Verify: the source has no reader");
    // A reader on the item other than the source's own shows that the run read only part of the
    // rows.
    if (item.Reader != reader) {
        say("The run read a window of rows (LoadRowsType=Part), which is no range of the "
            "source that can be counted again");
        return TVerifyOutcome::Skipped;
    }
    TUniDBReader &uniReader = source->Reader();
    // This is declared before any setting changes, so every return and throw below restores the
    // settings.
    const TReaderSettings settings(uniReader);
    TMongoVerifier verifier(*target->Writer(), source->TableStruct());
    verifier.StopRequested = StopRequested;
    const bool split = uniReader.Partition.IsSplit();
    const bool incremental = uniReader.IncrementalFrom.has_value();
    if (!verifier.KeyGoesToId()) {
        TOpenRead open(*reader);
        const bool replace = LowerCase(target->LoadType) == "replace";
        // The flag passed is true only for a Replace load that was not split by partition. The
        // load type is compared in any case.
        return verifier.VerifyCounts(reader->RowCount(), rowsWritten, replace && !split, say);
    }
    {
        TOpenRead open(*reader);
        if (reader->RowCountUnknown() || reader->RowCount() < 0)
            throw Exception("Verify: the rows of the source cannot be counted");
        verifier.ReadRange(*reader, reader->RowCount());
    }
    if (verifier.Stopped())
        return TVerifyOutcome::Stopped;
    // Clearing the incremental start and the partition makes the next open read the whole table.
    // The settings object brings both back afterwards.
    if (!target->IsNTo1 && (split || incremental)) {
        // The orphans are those of the whole table: a row outside the run's range still has
        // its document.
        uniReader.IncrementalFrom.reset();
        uniReader.Partition = TKeyPartition();
        TOpenRead open(*reader);
        verifier.ReadWholeTable(*reader);
    }
    if (verifier.Stopped())
        return TVerifyOutcome::Stopped;
    // Stopped is checked before the orphan report, so a stopped check prints nothing more.
    const TVerifyOutcome outcome = verifier.CompareWithCollection(say);
    if (outcome == TVerifyOutcome::Stopped)
        return outcome;
    if (target->IsNTo1) {
        say("Documents without a source row are not counted: several tables fill " +
            target->Collection);
        return outcome;
    }
    // The note about deleted rows is added for incremental runs and for any load type other than
    // Replace.
    say("Documents in " + target->Collection +
        " without a source row: " + std::to_string(verifier.Orphans()) +
        (incremental || LowerCase(target->LoadType) != "replace"
             ? " (rows deleted from the source stay in the collection: Append and Upsert "
               "runs remove no documents)"
             : ""));
    return outcome;
}
