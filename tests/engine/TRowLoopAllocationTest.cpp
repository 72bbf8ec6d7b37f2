/*
 * Checks that converting rows costs the converter no heap allocations per row. TNullWriter is the
 * destination and only sums the lengths of the values it gets, so counted allocations come from
 * the converter's own work. allocationsForRows fills the in-memory table, wires the source,
 * destination, row and misc options into one convert item, starts counting from OnStart and stops
 * once Convert returns. The test then compares the counts for two row totals.
 */
#include "AllocationCounter.h"
#include "EngineTestDoubles.h"
#include "TestSupport.h"
#include "UConvertItem.h"
#include "UConvertMiscOptions.h"
#include "UConvertRowsSelectOptions.h"
#include "UGridDataConverter.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

// Takes the values and stores nothing, so that only the converter's own work is counted.
class TNullWriter : public TDataWriter
{
public:
    TStringList FieldNames() override { return TStringList{"id", "name"}; }
    void SetValue(int, std::string_view text) override { bytes += text.size(); }
    bool NeedSourceStruct() override { return false; }
    size_t bytes = 0;
};

class TNullWriterDestOptions : public TEngineTestDestOptions
{
public:
    TDataWriter *DataWriter() override { return &writer; }
    TNullWriter writer;
};

// Each call replaces the "alloc" table with rowCount fresh rows, so the two runs differ only in
// how many rows pass through the loop.
long allocationsForRows(int rowCount)
{
    TMemoryDatabase::Tables["alloc"] = NumberedRows(rowCount);
    TEngineTestSourceOptions source;
    source.Table = "alloc";
    source.Reader->BadFile = MakeTempFolder("alloc") + "/alloc_bad.csv";
    TNullWriterDestOptions dest;
    TConvertRowsSelectOptions rows;
    TConvertMiscOptions misc;
    TConvertItem item;
    item.SourceOptions = &source;
    item.DestOptions = &dest;
    item.RowsSelectOptions = &rows;
    item.MiscOptions = &misc;
    TGridDataConverter converter;
    converter.SetConvertItem(&item);
    converter.Status().OnProgress = [](TConvertStatus &) {};
    // The source rows are copied into the reader while the item is prepared; count from then on.
    converter.Status().OnStart = [](TConvertStatus &) { StartCountingAllocations(); };
    converter.Convert();
    const long counted = StopCountingAllocations();
    // A positive byte total shows rows really reached the writer, so equal counts cannot come from
    // a run that wrote nothing.
    EXPECT_EQ(dest.writer.bytes > 0, true);
    return counted;
}

} // namespace

TEST(TGridDataConverter, RowLoopAllocatesNothingPerRow)
{
    const long small = allocationsForRows(1000);
    const long large = allocationsForRows(5000);
    // With 1000 and 5000 rows, any allocation per row would make large exceed small by at least
    // 4000; equal counts leave only fixed costs.
    EXPECT_EQ(small, large);
    EXPECT_GT(small, 0) << "the count should include the end of the item";
}
