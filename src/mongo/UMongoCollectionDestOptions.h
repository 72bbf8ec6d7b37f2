#pragma once

#include "UDestOptions.h"
#include "UMongoWriter.h"
#include "UMongoWriterPool.h"
#include "UStringList.h"

#include <functional>
#include <memory>
#include <string>

class TDataWriter;
class TDateFormatMatcher;
class TMongoDictionary;
class TMyIniFile;

inline constexpr const char *MongoCollectionDestOptionsClassName =
    "UMongoCollectionDestOptions.TMongoCollectionDestOptions";

// One collection as the destination of a conversion: its name, whether it is emptied first,
// the field of each mapped source column, and the writer that fills it.
class TMongoCollectionDestOptions : public TDestOptions
{
public:
    TMongoCollectionDestOptions();
    ~TMongoCollectionDestOptions() override;

    std::string Collection;
    // "Append", "Replace" or "Upsert" (TMongoWriter::LoadType); any other text appends.
    std::string LoadType;
    // The top-level fields of the collection's first document, sorted, as of the last Prepare.
    TStringList FieldNames;
    // Rows per insert message (the main section's "BatchSize"); 1 writes row by row.
    int BatchSize;
    // Connections that write at once (the main section's "Writers"); 1 writes over the logon's
    // own connection, as row by row (BatchSize 1) always does; AutomaticWriters (the key left
    // out): as many as the run needs (TMongoWriterPool).
    int Writers = TMongoWriterPool::DefaultWriters;
    // How DECIMAL and binary columns are stored ("DecimalAs", "BinaryAs").
    TDecimalAs DecimalAs = TDecimalAs::Auto;
    TBinaryAs BinaryAs = TBinaryAs::Auto;
    // How long a run waits for a target another run holds, and when a silent claim is taken
    // over ("LeaseWait", "LeaseStale"; read, never written: the defaults suit most sessions).
    TLeaseTimes LeaseTimes;
    // Statements per update command of an Upsert ("UpdateBatchSize"; read, never written);
    // 0: the writer's choice for the server (TMongoWriter::UpdateBatchSize).
    int UpdateBatchSize = 0;
    // The dictionary Prepare asks for the collection's fields; null: the process-wide
    // factory's. A run over a connection of its own sets its own for the run's length.
    TMongoDictionary *Dictionary = nullptr;
    // A run that holds its targets' claims itself for longer than one load (a replication
    // run: its snapshot, then its stream) answers its claim on a collection here; the item's
    // writer then takes no claim of its own and writes no batch once that one is lost. Empty:
    // each writer claims its target for its load (not saved).
    std::function<std::shared_ptr<TClaimWatch>(const std::string &collection)> HeldClaimOf;

    // "Replicate": a replication run's snapshot, which loads as a Replace does.
    static bool IsReplicate(const std::string &loadType);

    void SaveToIni(const std::string &fileName, const std::string &section) override;
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;
    void Prepare() override;

    void ConfigureDataWriter() override;
    TDataWriter *DataWriter() override;
    TMongoWriter *Writer() const { return m_writer.get(); }
    bool RemapEachItem() const override { return true; }
    void SetDestFields(const TStringList &names) override;
    std::string GetShortDescription() const override;
    std::string GetDestName() const override;
    bool AcceptsFormat(const std::string &fieldName) const override;
    TDateFormatMatcher *DateFormatMatcher() const override { return m_dateFormatMatcher.get(); }
    std::optional<std::string> GetLoadType() const override { return LoadType; }

protected:
    // From the process-wide MongoDB convert object factory, bound to its connection.
    virtual void CreateDataWriter();
    virtual void FreeDataWriter();

private:
    std::unique_ptr<TMongoWriter> m_writer;
    // Over m_writer when more than one writer sends rows.
    std::unique_ptr<TMongoWriterPool> m_pool;
    // Accepts no formats: the writer finds the dates of a collection by itself.
    std::unique_ptr<TDateFormatMatcher> m_dateFormatMatcher;
};

// "BatchSize" of a section: missing or not a number gives the default, less than 1 gives 1.
int ReadBatchSize(const std::string &fileName, const std::string &section);
// "Writers" of a section: missing, empty or not a number gives AutomaticWriters; a number is
// kept from 1 to the most.
int ReadWriters(const std::string &fileName, const std::string &section);
// Writes "Writers", or leaves it out for AutomaticWriters.
void WriteWriters(TMyIniFile &ini, const std::string &section, int writers);
// "DecimalAs" and "BinaryAs" of a section: missing or empty gives auto; any other text than
// the kinds' names fails with EConvertError naming the key, the text and the file.
void ReadValueKinds(const std::string &fileName, const std::string &section,
                    TDecimalAs &decimalAs, TBinaryAs &binaryAs);
// "LeaseWait" and "LeaseStale" of a section, in seconds: missing or empty gives the defaults;
// a text that is no whole number from 0 to 86400 (LeaseStale from 1) fails with EConvertError
// naming the key, the text and the file.
TLeaseTimes ReadLeaseTimes(const std::string &fileName, const std::string &section);
// "UpdateBatchSize" of a section: missing or empty gives 0 (the writer chooses); a text that is
// no whole number from 1 up fails with EConvertError naming the key, the text and the file.
int ReadUpdateBatchSize(const std::string &fileName, const std::string &section);
void WriteValueKinds(TMyIniFile &ini, const std::string &section, TDecimalAs decimalAs,
                     TBinaryAs binaryAs);
