#pragma once

#include "UIterativeConverter.h"

#include <exception>
#include <string>
#include <string_view>

class TDataReader;
class TDataWriter;
class TBadFileCreator;

// The converter of this program: rows of the item's reader become records of its writer,
// column by column; rejected rows go to the bad-row file.
class TGridDataConverter : public TIterativeConverter
{
public:
    int ColumnCount() const { return m_columnCount; }
    TDataReader *Reader() const { return m_reader; }
    TDataWriter *Writer() const { return m_writer; }

protected:
    void Init() override;
    bool SkipConvert() override;
    void CalcTotalRows() override;
    void StartConvert() override;
    bool HasNext() override;
    void Next() override;
    int CurrentIndex() override;
    bool TotalUnknown() override;
    void ConvertOneRecord() override;
    void AfterConvertAll() override;
    void EndConvert() override;
    void Finish() override;

private:
    void readError(const std::exception &error);
    void setValueError(int column, std::string_view value, const std::exception &error);
    void writeError(const std::exception &error);
    void batchWriteError(const std::exception &error);
    // A failed row: the error text goes to the status and, for the first few, to the log.
    void recordError(const std::string &text, const std::exception &error);
    // The text already carries the error's message.
    void recordErrorText(const std::string &text, const std::exception &error);
    // A failure of the item as a whole, reported with the current record.
    void recordReport(const std::string &message);

    int m_columnCount = 0;
    TDataReader *m_reader = nullptr;
    TDataWriter *m_writer = nullptr;
    TBadFileCreator *m_badFile = nullptr;
    bool m_badFileStarted = false;
    bool m_writeLogCapped = false;
};
