#include "AllocationCounter.h"
#include "BinlogServerFixture.h"

#include "UBinlogCatalogue.h"
#include "UBinlogStream.h"
#include "USourceTimeZone.h"

#include <gtest/gtest.h>

namespace {

class TBinlogRowImageServerTest : public TBinlogServerTest
{
};

struct TStoredEvent
{
    TBinlogEventHeader Header;
    std::string Body;
};

} // namespace

// Rows are decoded into buffers the images keep and into views of the event: once each column's
// buffer has grown, a row costs no allocation, whatever its types.
TEST_F(TBinlogRowImageServerTest, DecodingRowsAllocatesNothingPerValue)
{
    if (!Ready())
        return;
    Exec("create table t (id int primary key, n bigint unsigned, d decimal(30,10), f float, "
         "g double, dt datetime(3), ts timestamp(6) null, tm time(3), y year, "
         "c char(10) character set latin1, v varchar(40), b blob, e enum('a','b'), "
         "s set('x','y'), i inet6, bt bit(12), bn binary(8))");
    const TBinlogPosition start = EndPosition();
    const std::string gtids = Connection().QueryValue("SELECT @@global.gtid_binlog_pos");
    Exec("insert into t select seq, seq * 1000003, seq / 7, seq / 3, seq / 9, "
         "'2024-03-31 01:00:00' + interval seq minute, from_unixtime(seq * 1000), "
         "sec_to_time(cast(seq as signed) - 1500), 1901 + seq % 200, 'é', concat('row ', seq), "
         "repeat(char(seq % 256), seq % 50), 'b', 'x,y', concat('::', hex(seq)), seq % 4096, "
         "unhex(hex(seq)) from seq_1_to_3000");

    // The events first, so that what is counted is the decoder's work alone.
    std::vector<TStoredEvent> events;
    {
        TMariadbBinlogStream stream(ReplicationLogon());
        stream.StopAtEnd = true;
        stream.OpenAt(start);
        TBinlogEvent event;
        while (stream.Next(event))
            events.push_back({event.Header, std::string(event.Body)});
    }
    TBinlogCatalogue catalogue(Connection());
    const TSourceTimeZone zone("Europe/Berlin");
    TMariadbBinlogDecoder decoder;
    decoder.SetTables({{Schema(), "t"}});
    decoder.SetCatalogue(&catalogue);
    decoder.SetSourceTimeZone(&zone);
    // As a resumed run starts: with the GTID position of its domain.
    decoder.Start(start, TBinlogGtidState::Parse(gtids));
    size_t rows = 0;
    size_t characters = 0;
    const auto decode = [&](size_t first, size_t last) {
        for (size_t index = first; index < last; ++index) {
            if (decoder.Take({events[index].Header, events[index].Body}) != TBinlogEventKind::Rows)
                continue;
            while (decoder.NextRow()) {
                ++rows;
                TBinlogRowImage &image = decoder.After();
                for (int column = 0; column < image.ColumnCount(); ++column)
                    characters += image.Value(column).size() + image.BytesValue(column).size();
            }
        }
    };
    // The first rows events grow the buffers; the table map is read once.
    size_t warm = 0;
    while (warm < events.size() && rows < 200)
        decode(warm, warm + 1), ++warm;
    EXPECT_EQ(AllocationsOf([&] { decode(warm, events.size()); }), 0);
    EXPECT_EQ(rows, 3000u);
    EXPECT_GT(characters, 3000u * 100);
}
