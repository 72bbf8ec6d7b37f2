#pragma once

#include "UFilterDataReader.h"
#include "USourceOptions.h"

#include <memory>

class TDBObjectFactory;
class TDBTableStruct;
class TMyIniFile;
class TUniDBReader;

// What table and query sources share: the column selection with its keys, the preview of
// column names and sample rows, the structure and the reader, all on the source connection of
// the source object factory.
class TDBSourceOptions : public TSourceOptions
{
public:
    // factory: the source object factory; the process-wide one when null.
    explicit TDBSourceOptions(TDBObjectFactory *factory = nullptr);
    ~TDBSourceOptions() override;

    void SaveToIni(const std::string &fileName, const std::string &section) override;
    void LoadFromIni(const std::string &fileName, const std::string &section) override;
    bool SameAs(const TDataConvertModel &other) const override;
    // The preview: column names and up to ten sample rows.
    void Prepare() override;
    void PrepareConvert() override;
    // The reader itself when the selection is all columns in their order, else a reader that
    // serves exactly the selected columns in selection order.
    TDataReader *DataReader() override;
    TTableStruct *TableStruct() override;

    // The sample values as the source writes them, for people to read, where that differs
    // from SampleRows: DATE and DATETIME as the server's own text ("1985-01-01",
    // "1985-01-01 00:00:00") where SampleRows hold the converter's form. Row for row and
    // column for column as SampleRows; an empty text means the value reads as it is, so that
    // a large value is not held twice.
    std::vector<TStringList> SampleTexts;

    TUniDBReader &Reader() { return *m_reader; }
    TDBTableStruct &DBTableStruct() { return *m_tableStruct; }
    TDBObjectFactory &Factory() { return *m_factory; }

    virtual std::unique_ptr<TDBTableStruct> CreateTableStruct();
    virtual std::unique_ptr<TUniDBReader> CreateReader();
    virtual void ConfigureReader() = 0;
    virtual void ConfigureSampleReader();
    virtual void ApplySelectionToStruct();
    virtual TStringList GetSelectedColumnNames() const;
    virtual void DropStaleSelection();

protected:
    void preparePreview(int sampleRowCount);
    void readPreview(int sampleRowCount);
    // The rows to ask for: sampleRowCount, or fewer where a table's rows are so large that
    // the byte budget holds fewer.
    int previewLimit(int sampleRowCount);
    // "Columns", "SelectedColumnNames", "MapColumns".
    void writeSelection(TMyIniFile &ini, const std::string &section) const;
    void readSelection(const TMyIniFile &ini, const std::string &section);
    bool sameSelection(const TDBSourceOptions &other) const;
    // The model's base description and its item.
    std::string describeSource() const;

    TDBObjectFactory *m_factory;
    std::unique_ptr<TDBTableStruct> m_tableStruct;
    std::unique_ptr<TUniDBReader> m_reader;
    TPartColumnDataReaderAdapter m_columnAdapter;
};

// The heading of the client-layer type names in Describe.
inline constexpr const char *SourceFieldTypeHeading = "Source Field Type:";
