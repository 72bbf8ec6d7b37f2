/*
 * Gets one conversion item ready. Prepare takes the reader from the source options. For the first
 * or only item it also prepares the destination, field names, indexes and writer. A later item of
 * an N-to-1 conversion keeps the earlier Writer unless its columns differ and the destination
 * remaps each item. selectRows may then wrap the reader in a row window, and the writer is given
 * the source structure or sample. AfterReaderOpen is called once the reader is open: it checks the
 * window against the real row count, binds the bad-row file to the possibly wrapped reader and
 * checks the column counts.
 */
#include "UConvertItem.h"

#include "UConvertMiscOptions.h"
#include "UConvertRowsSelectOptions.h"
#include "UConvertTypeOptions.h"
#include "UDataReader.h"
#include "UDataWriter.h"
#include "UDestOptions.h"
#include "UExceptions.h"
#include "UFilterDataReader.h"
#include "ULog.h"
#include "USourceOptions.h"
#include "UStringUtils.h"

#include <cstdio>

namespace {

void step(const char *text)
{
    TLog::GetLogger("Global").Debug(text);
}

} // namespace

TConvertItem::TConvertItem() : BadFileCreator(std::make_unique<TBadFileCreator>()) {}

TConvertItem::~TConvertItem() = default;

// With no destination options, the item shares nothing.
bool TConvertItem::IsSharedNotFirst() const
{
    return DestOptions && DestOptions->IsNTo1 && !DestOptions->IsFirstItem;
}

bool TConvertItem::IsSharedNotLast() const
{
    return DestOptions && DestOptions->IsNTo1 && !DestOptions->IsLastItem;
}

void TConvertItem::Prepare()
{
    if (!SourceOptions || !DestOptions)
        throw EInvalidOperation("The convert item has no source or destination options");
    Reader = nullptr;
    // The previous item's window is dropped, so Reader is rebuilt from the source options.
    m_rowWindow.reset();

    step("SourceOptions.PrepareConvert");
    TLog::GetLogger("cmdline").Debug("SourceOptions.PrepareConvert");
    SourceOptions->PrepareConvert();
    step("SourceOptions.DataReader");
    Reader = SourceOptions->DataReader();
    if (!Reader)
        throw EInvalidOperation("The source options have no data reader");

    if (!IsSharedNotFirst()) {
        if (DestOptions->IsNTo1)
            m_sharedSourceColumns = SourceOptions->OriginColumnNames;
        SourceIndexes.clear();
        if (MiscOptions && MiscOptions->CreateIndexes) {
            step("SourceOptions.ReadIndexes");
            SourceIndexes = SourceOptions->ReadIndexes();
            // A key unique in each table of several need not be unique over all of them.
            if (DestOptions->IsNTo1)
                for (TSourceIndex &index : SourceIndexes)
                    index.Unique = index.Primary = false;
        }
        step("DestOptions.PrepareConvert");
        DestOptions->Prepare();
        DestOptions->ConfigureDataWriter();
        // A session that maps no fields (written by hand, or before any mapping was made)
        // keeps the source's column names rather than failing for want of fields.
        if (DestOptions->DestFieldNames.IsEmpty() && !SourceOptions->SelectedColumnNames.IsEmpty())
            DestOptions->SetDestFields(SourceOptions->SelectedColumnNames);
        // With embedded fields, missing trailing fields are taken from the selected columns. With
        // 3 destination fields and 5 selected columns, selected columns 4 and 5 are added.
        if (const TStringList embedded = SourceOptions->EmbeddedFieldNames();
            !embedded.IsEmpty() &&
            DestOptions->DestFieldNames.Count() < SourceOptions->SelectedColumnNames.Count()) {
            TStringList fields = DestOptions->DestFieldNames;
            for (int index = fields.Count(); index < SourceOptions->SelectedColumnNames.Count();
                 ++index)
                fields.Add(SourceOptions->SelectedColumnNames[index]);
            DestOptions->SetDestFields(fields);
        }
        step("DestOptions.DataWriter");
        Writer = DestOptions->DataWriter();
    } else if (DestOptions->RemapEachItem() &&
               SourceOptions->OriginColumnNames.Text() != m_sharedSourceColumns.Text()) {
        // A later table of another shape is written under its own column names. A table of
        // the first one's shape keeps the session's column choice and field map, so that one
        // collection does not hold "_id" from the first table and "id" from the others.
        step("SourceOptions.SelectAllColumns");
        SourceOptions->SelectAllColumns();
        step("DestOptions.RefreshAfterNTo1First");
        DestOptions->SetDestFields(SourceOptions->SelectedColumnNames);
        step("DestOptions.DataWriter");
        Writer = DestOptions->DataWriter();
    }
    if (!Writer)
        throw EInvalidOperation("The destination options have no data writer");

    step("ConfigDataReaderWithConvertRowsSelectOptions");
    selectRows();

    if (Writer->NeedSourceStruct()) {
        step("FDataWriter.InitBySourceTableStruct");
        Writer->InitBySourceTableStruct(SourceOptions->TableStruct());
    }
    const bool toTable = ConvertTypeOptions && ConvertTypeOptions->DestType == "Table";
    // A sample is read only for a multi conversion or a conversion to a table.
    if ((IsMulti || toTable) && Writer->NeedSourceSample()) {
        step("FDataWriter.ReadSourceSample");
        Writer->ReadSourceSample(SourceOptions->SampleRows);
    }

    TLogger &global = TLog::GetLogger("Global");
    global.Debug(SourceOptions->Describe());
    global.Debug(DestOptions->Describe());
    global.Debug(Reader->Describe());
    global.Debug(Writer->DescribeWriter());
}

void TConvertItem::selectRows()
{
    // Rows are windowed only for the load type "part", in any letter case.
    if (!RowsSelectOptions || LowerCase(RowsSelectOptions->LoadRowsType) != "part")
        return;
    const int skipRows = RowsSelectOptions->SkipRows;
    const int loadRows = RowsSelectOptions->LoadRows;
    if (skipRows < 0)
        throw Exception("SkipRows must be 0 or more, not " + std::to_string(skipRows));
    if (loadRows < 0)
        throw Exception("LoadRows must be 0 or more, not " + std::to_string(loadRows));
    if (Reader->RowOrderIsServers()) {
        const std::string text = Reader->Description() +
                                 ": the table has no primary or unique key to order its rows by, "
                                 "so SkipRows and LoadRows count rows in the server's order, "
                                 "which another run need not repeat";
        TellRun(TLogLevel::Warn, text);
    }
    // The window's start is 1-based: SkipRows 10 starts at row 11. The sum is made in 64 bits so
    // that a SkipRows of INT_MAX cannot overflow.
    m_rowWindow = std::make_unique<TPartRowDataReader>(Reader, int64_t{skipRows} + 1, loadRows);
    // m_rowWindow owns the wrapper; the original reader stays reachable as its Inner.
    Reader = m_rowWindow.get();
}

void TConvertItem::checkRowWindow()
{
    // Only an opened reader knows its rows.
    if (!m_rowWindow)
        return;
    // StartIndex 11 gives back a skip of 10.
    const int64_t skipRows = m_rowWindow->StartIndex - 1;
    const int total = m_rowWindow->Inner->RowCount();
    // A total of 0 or less is taken as unknown and not checked. With 10 rows and a skip of 10, the
    // item fails.
    if (total > 0 && total <= skipRows)
        throw Exception("Error: Skip rows (" + std::to_string(skipRows) + ") >= Total rows (" +
                        std::to_string(total) + ")");
}

void TConvertItem::AfterReaderOpen()
{
    checkRowWindow();
    // Bound after the window check, and to Reader, which may be the window.
    BadFileCreator->Prepare(Reader);
    const int readColumns = Reader->ColumnCount();
    const int writeColumns = Writer->FieldNames().Count();
    // More writer fields than read columns are allowed; only fewer fail.
    if (writeColumns < readColumns) {
        char text[256];
        // snprintf cuts the message at 255 characters rather than overrun the buffer.
        std::snprintf(text, sizeof text,
                      "ReadColumnCount: %d > WriteColumnCount: %d, "
                      "SourceOptions.SelectedColumnCount: %d, "
                      "SourceOptions.OriginColumnCount: %d. ",
                      readColumns, writeColumns, SourceOptions->SelectedColumnCount(),
                      SourceOptions->OriginColumnCount());
        throw Exception(text);
    }
}
