#pragma once

#include "UBadFileCreator.h"
#include "USessionConvertItem.h"
#include "USourceOptions.h"
#include "UStringList.h"

#include <memory>
#include <vector>

class TDataReader;
class TDataWriter;
class TPartRowDataReader;

// The working description of one item: the session's current models, and the reader, writer
// and bad-row file the converter works with. The session creates it by its registered name.
class TConvertItem : public TSessionConvertItem
{
public:
    TConvertItem();
    ~TConvertItem() override;

    // Made by the source options; wrapped in a row window when rows are selected.
    TDataReader *Reader = nullptr;
    // Made by the destination options; later items of an N-to-1 conversion keep the first's.
    TDataWriter *Writer = nullptr;
    std::unique_ptr<TBadFileCreator> BadFileCreator;
    // The source table's indexes, read when the session makes them on the destination: of
    // the item's table, or of the first table of an N-to-1 conversion, whose collection gets
    // them once its last table is in.
    std::vector<TSourceIndex> SourceIndexes;

    // Gets the reader and the writer of the current item ready.
    void Prepare();
    // Binds the bad-row file to the open reader and checks that the writer takes every column.
    void AfterReaderOpen();

    // Whether the item is a later part of a conversion that shares its destination.
    bool IsSharedNotFirst() const;
    bool IsSharedNotLast() const;

private:
    void selectRows();
    // Fails the item when the window starts at or past the end of the opened source.
    void checkRowWindow();

    std::unique_ptr<TPartRowDataReader> m_rowWindow;
    // The columns of the first table of an N-to-1 conversion.
    TStringList m_sharedSourceColumns;
};
