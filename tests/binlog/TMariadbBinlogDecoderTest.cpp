/*
 * Tests the MariaDB binlog decoder on events built by hand, with no server. bytesOf makes bodies
 * from annotated byte lists, eventOf wraps a body in a header, and shownRow turns a decoded row
 * image into text the checks compare. Each test feeds events through Take in the order a log
 * carries them: a table map before its rows, and a GTID before its transaction's rows and XID. It
 * then checks the kind Take answers, the decoder's position and GTID state, or the
 * EBinlogSetupError thrown and the setting it names. The last test compares FormatServerDouble's
 * text with the server's own.
 */
#include "TestSupport.h"
#include "UBinlogDecoder.h"
#include "UStringUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Events the server cannot easily be made to write, as the bytes the format documents: each
// array annotated with its offsets and fields.
namespace {

// Copies each listed byte into a string, so a body can hold zero bytes and bytes above 0x7f.
std::string bytesOf(std::initializer_list<uint8_t> bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Builds an event as a stream would hand it over. next becomes the header's next position, which
// the decoder reports as its position after the event; serverId becomes the middle part of the
// GTID text, so the default gives 0-1701-5 below.
TBinlogEvent eventOf(TBinlogEventType type, const std::string &body, uint32_t next = 1000,
                     uint32_t serverId = 1701)
{
    TBinlogEvent event;
    event.Header.Type = static_cast<uint8_t>(type);
    event.Header.ServerId = serverId;
    event.Header.NextPosition = next;
    // EventLength counts 23 bytes beyond the body, so a 31-byte body gives 54.
    event.Header.EventLength = static_cast<uint32_t>(body.size() + 19 + 4);
    event.Body = body;
    return event;
}

// clang-format off
// `s`.`t` (id INT, t1 TIME(1), t3 TIME(3), t6 TIME(6), y YEAR, g GEOMETRY, n INT,
// d DECIMAL(65,30)), primary key id, as binlog_row_metadata=FULL logs it.
const std::string FullTableMap = bytesOf({
    /*  0 */ 0x2a, 0x00, 0x00, 0x00, 0x00, 0x00, // table id 42
    /*  6 */ 0x01, 0x00,                         // flags
    /*  8 */ 0x01, 's', 0x00,                    // schema "s"
    /* 11 */ 0x01, 't', 0x00,                    // table "t"
    /* 14 */ 0x08,                               // 8 columns
    /* 15 */ 0x03, 0x13, 0x13, 0x13,             // types: LONG, TIME2, TIME2, TIME2,
    /* 19 */ 0x0d, 0xff, 0x03, 0xf6,             //        YEAR, GEOMETRY, LONG, NEWDECIMAL
    /* 23 */ 0x06,                               // 6 bytes of metadata:
    /* 24 */ 0x01, 0x03, 0x06,                   //   fractional digits 1, 3, 6
    /* 27 */ 0x04,                               //   GEOMETRY: 4-byte lengths
    /* 28 */ 0x41, 0x1e,                         //   DECIMAL precision 65, scale 30
    /* 30 */ 0xfe,                               // nullable: every column but id
    /* 31 */ 0x01, 0x01, 0x40,                   // SIGNEDNESS: id, y (unsigned), n, d
    /* 34 */ 0x04, 0x14,                         // COLUMN_NAME, 20 bytes:
    /* 36 */ 0x02, 'i', 'd', 0x02, 't', '1', 0x02, 't', '3', 0x02, 't', '6',
    /* 48 */ 0x01, 'y', 0x01, 'g', 0x01, 'n', 0x01, 'd',
    /* 56 */ 0x08, 0x01, 0x00,                   // SIMPLE_PRIMARY_KEY: column 0
});

// The same table logged with binlog_row_metadata=NO_LOG: no optional metadata after the null
// bitmap.
const std::string BareTableMap = FullTableMap.substr(0, 31);

const std::string TwoRowsInserted = bytesOf({
    /*   0 */ 0x2a, 0x00, 0x00, 0x00, 0x00, 0x00, // table id 42
    /*   6 */ 0x01, 0x00,                         // flags: end of statement
    /*   8 */ 0x08,                               // 8 columns
    /*   9 */ 0xff,                               // every column present
    // Row 1
    /*  10 */ 0x20,                               // null bitmap: g (column 6) is NULL
    /*  11 */ 0x01, 0x00, 0x00, 0x00,             // id 1
    /*  15 */ 0x7f, 0xff, 0xff, 0xce,             // t1 -00:00:00.5: -1 + 2^23, fraction -50
    /*  19 */ 0x7f, 0xff, 0xfe, 0xec, 0x78,       // t3 -00:00:01.500: -2 + 2^23, -5000
    /*  24 */ 0x4b, 0x91, 0x05, 0xf0, 0xbd, 0xc1, // t6 -838:59:58.999999, 48 bits
    /*  30 */ 0x00,                               // y 0: the year 0000
    //                                               g NULL: no bytes
    /*  31 */ 0x07, 0x00, 0x00, 0x00,             // n 7
    /*  35 */ 0x7f, 0x43, 0x9e, 0xb1, 0xca, 0x48, // d, negative: every byte inverted,
    /*  41 */ 0x40, 0x78, 0xca, 0xf1, 0xcb, 0x3f, //   8 integer digits then three groups
    /*  47 */ 0xd0, 0xf8, 0xa0, 0x86, 0xd7, 0x88, //   of 9, three of 9 fraction digits
    /*  53 */ 0xca, 0x0d, 0xde, 0x26, 0xaf, 0x34, //   and 3 in 2 bytes
    /*  59 */ 0xe4, 0xc5, 0xf3, 0xeb, 0xfe, 0xa6,
    // Row 2
    /*  65 */ 0x00,                               // null bitmap: no NULL
    /*  66 */ 0x02, 0x00, 0x00, 0x00,             // id 2
    /*  70 */ 0x80, 0xc8, 0xb8, 0x46,             // t1 12:34:56.7
    /*  74 */ 0xb4, 0x6e, 0xfb, 0x27, 0x06,       // t3 838:59:59.999
    /*  79 */ 0x7f, 0x3f, 0xff, 0xff, 0xff, 0xff, // t6 -12:00:00.000001
    /*  85 */ 0x7c,                               // y 124: 2024
    /*  86 */ 0x05, 0x00, 0x00, 0x00,             // g: 5 bytes
    /*  90 */ 0x00, 0x00, 0x00, 0x00, 0x01,
    /*  95 */ 0xff, 0xff, 0xff, 0xff,             // n -1
    /*  99 */ 0x85, 0xf5, 0xe0, 0xff, 0x3b, 0x9a, // d 99999999999999999999999999999999999.
    /* 105 */ 0xc9, 0xff, 0x3b, 0x9a, 0xc9, 0xff, //   999999999999999999999999999999
    /* 111 */ 0x3b, 0x9a, 0xc9, 0xff, 0x3b, 0x9a,
    /* 117 */ 0xc9, 0xff, 0x3b, 0x9a, 0xc9, 0xff,
    /* 123 */ 0x3b, 0x9a, 0xc9, 0xff, 0x03, 0xe7,
});

// clang-format on

std::vector<std::string> shownRow(TBinlogRowImage &image)
{
    // Shows a NULL column as NULL and a column the image gives as bytes as "bytes:" and hex, as
    // the GEOMETRY value is; any other column as the image's text. The expected rows depend on
    // exactly this form.
    std::vector<std::string> values;
    for (int column = 0; column < image.ColumnCount(); ++column) {
        if (image.IsNull(column))
            values.push_back("NULL");
        else if (image.GivesBytes(column))
            values.push_back("bytes:" + HexText(image.BytesValue(column)));
        else
            values.push_back(std::string(image.Value(column)));
    }
    return values;
}

// A QUERY event's body: thread id, time, schema length, error code, no status variables, the
// schema and its zero, the statement.
std::string queryBody(const std::string &schema, const std::string &statement)
{
    // The four zero bytes after the schema's one-byte length stand for the error code and an empty
    // set of status variables.
    std::string body = bytesOf({0x05, 0, 0, 0, 0, 0, 0, 0});
    body += static_cast<char>(schema.size());
    body += bytesOf({0, 0, 0, 0});
    // The schema keeps its terminating zero; the statement runs to the end of the body without
    // one.
    return body + schema + '\0' + statement;
}

} // namespace

// The rows decode only against the columns, metadata and key the earlier map gave, so the map must
// be taken first. The two rows cover TIME at 1, 3 and 6 fractional digits with negative values,
// year zero, a NULL geometry, and DECIMAL(65,30) at both signs.
TEST(TMariadbBinlogDecoder, DecodesNegativeFractionalTimesYearZeroWideDecimalsAndNullGeometry)
{
    TMariadbBinlogDecoder decoder;
    decoder.SetTables({{"s", "t"}});
    EXPECT_EQ(decoder.Take(eventOf(TBinlogEventType::TableMap, FullTableMap)),
              TBinlogEventKind::TableMap);
    // QualifiedName backquotes schema and table separately.
    EXPECT_EQ(decoder.Table().QualifiedName(), "`s`.`t`");
    // PrimaryKey holds column indexes, here only id at 0.
    EXPECT_EQ(decoder.Table().PrimaryKey, std::vector<int>{0});
    ASSERT_EQ(decoder.Take(eventOf(TBinlogEventType::WriteRowsV1, TwoRowsInserted)),
              TBinlogEventKind::Rows);
    // Change is known right after Take, before the first NextRow; a WriteRows event gives Insert.
    EXPECT_EQ(decoder.Change(), TBinlogRowChange::Insert);
    // NextRow steps through the event's rows one at a time, and After is the current row's image.
    ASSERT_TRUE(decoder.NextRow());
    EXPECT_EQ(shownRow(decoder.After()),
              (std::vector<std::string>{
                  "1", "-00:00:00.5", "-00:00:01.500", "-838:59:58.999999", "0000", "NULL", "7",
                  "-12345678901234567890123456789012345.678901234567890123456789012345"}));
    ASSERT_TRUE(decoder.NextRow());
    EXPECT_EQ(
        shownRow(decoder.After()),
        (std::vector<std::string>{
            "2", "12:34:56.7", "838:59:59.999", "-12:00:00.000001", "2024", "bytes:0000000001",
            "-1", "99999999999999999999999999999999999.999999999999999999999999999999"}));
    // After the second row NextRow answers false: the event held exactly two.
    EXPECT_FALSE(decoder.NextRow());
}

// Each case keeps the first 9 bytes of TwoRowsInserted (table id, flags, column count) and puts
// its own present-columns bitmaps after them. The refusal must come in Take, before any row is
// read.
TEST(TMariadbBinlogDecoder, RefusesRowsWithoutAllTheirColumns)
{
    // binlog_row_image=MINIMAL: an insert names the columns it set, an update the key before
    // and the changed columns after.
    struct TCase
    {
        const char *Name;
        TBinlogEventType Type;
        // One bitmap per image: one for an insert or a delete, two for an update (before, then
        // after).
        std::string Bitmaps;
        // A fragment the refusal's message must contain, naming a column the image lacks.
        const char *Missing;
    };
    const TCase cases[] = {
        {"insert without d", TBinlogEventType::WriteRowsV1, bytesOf({0x7f}), "(d is missing"},
        {"update, after image of two", TBinlogEventType::UpdateRowsV1, bytesOf({0xff, 0x41}),
         "(t1 is missing"},
        {"delete by the key", TBinlogEventType::DeleteRowsV1, bytesOf({0x01}), "(t1 is missing"},
    };
    for (const TCase &test : cases) {
        SCOPED_TRACE(test.Name);
        // No SetTables here, yet the rows are still checked and refused: a decoder given no table
        // list takes this table's events.
        TMariadbBinlogDecoder decoder;
        decoder.Take(eventOf(TBinlogEventType::TableMap, FullTableMap));
        // After the bitmaps come only a null bitmap and id 1. The refusal comes from the bitmaps,
        // before any NextRow.
        const std::string rows =
            TwoRowsInserted.substr(0, 9) + test.Bitmaps + bytesOf({0x00, 0x01, 0x00, 0x00, 0x00});
        try {
            decoder.Take(eventOf(test.Type, rows));
            ADD_FAILURE() << "rows without all their columns were taken";
        } catch (const EBinlogSetupError &error) {
            // Setting names the server variable the message asks to change.
            EXPECT_EQ(error.Setting(), "binlog_row_image");
            EXPECT_NE(error.Message().find(test.Missing), std::string::npos) << error.Message();
            EXPECT_NE(error.Message().find("binlog_row_image must be FULL"), std::string::npos);
        }
    }
}

// The map of the wanted table without column names is refused when taken. The "(at :1000)" in the
// message is the empty file name, since Start was never called, and eventOf's default next
// position.
TEST(TMariadbBinlogDecoder, RefusesAWantedTableLoggedWithoutItsColumnNames)
{
    TMariadbBinlogDecoder decoder;
    decoder.SetTables({{"s", "t"}});
    EXPECT_THROW_MESSAGE(decoder.Take(eventOf(TBinlogEventType::TableMap, BareTableMap)),
                         "The server logged the table `s`.`t` without naming its columns (at "
                         ":1000): binlog_row_metadata must be FULL for every session that "
                         "writes it, so that the log names each column and the key");
    // Another table's map and rows are passed over, whatever their metadata.
    TMariadbBinlogDecoder other;
    // A decoder that wants only s.other skips the bare map of s.t, and then that table's rows too.
    other.SetTables({{"s", "other"}});
    EXPECT_EQ(other.Take(eventOf(TBinlogEventType::TableMap, BareTableMap)),
              TBinlogEventKind::Skipped);
    EXPECT_EQ(other.Take(eventOf(TBinlogEventType::WriteRowsV1, TwoRowsInserted)),
              TBinlogEventKind::Skipped);
}

// A QUERY event answers Statement. One that changes rows of another table is only classified, but
// one that changes the wanted table throws, naming binlog_format.
TEST(TMariadbBinlogDecoder, RefusesAStatementThatChangedAWantedTable)
{
    TMariadbBinlogDecoder decoder;
    decoder.SetTables({{"s", "t"}});
    EXPECT_EQ(decoder.Take(eventOf(TBinlogEventType::Query,
                                   queryBody("s", "INSERT INTO other VALUES (1)"))),
              TBinlogEventKind::Statement);
    EXPECT_EQ(decoder.Statement().Kind, TBinlogStatementKind::RowChange);
    try {
        // The table is matched through a leading comment, backquotes and letter case: `T` in
        // schema s counts as s.t.
        decoder.Take(eventOf(TBinlogEventType::Query,
                             queryBody("s", "/* app */ update `T` set n = n + 1")));
        ADD_FAILURE() << "a statement that changed the table was taken";
    } catch (const EBinlogSetupError &error) {
        EXPECT_EQ(error.Setting(), "binlog_format");
        EXPECT_NE(error.Message().find("binlog_format must be ROW"), std::string::npos);
        // The message quotes the statement as it was written.
        EXPECT_NE(error.Message().find("update `T` set n = n + 1"), std::string::npos);
    }
}

TEST(TMariadbBinlogDecoder, KnowsStatementsByTheirFirstWord)
{
    const std::pair<const char *, TBinlogStatementKind> cases[] = {
        {"BEGIN", TBinlogStatementKind::Begin},
        {"COMMIT", TBinlogStatementKind::Commit},
        {"ROLLBACK", TBinlogStatementKind::Rollback},
        {"ROLLBACK TO SAVEPOINT a", TBinlogStatementKind::Other},
        {"  insert into t values (1)", TBinlogStatementKind::RowChange},
        {"/* a comment */ DELETE FROM t", TBinlogStatementKind::RowChange},
        {"LOAD DATA INFILE 'x' INTO TABLE t", TBinlogStatementKind::RowChange},
        {"/*!40000 ALTER TABLE t DISABLE KEYS */", TBinlogStatementKind::Definition},
        {"-- note\nDROP TABLE `t` /* generated by server */", TBinlogStatementKind::Definition},
        {"TRUNCATE TABLE t", TBinlogStatementKind::Definition},
        {"rename table a to b", TBinlogStatementKind::Definition},
        {"GRANT SELECT ON *.* TO x", TBinlogStatementKind::Other},
    };
    for (const auto &[text, kind] : cases)
        EXPECT_EQ(TMariadbBinlogDecoder::StatementKind(text), kind) << text;
}

// Start sets the file and offset the decoder stands at and the GTID state there. That state moves
// only when a transaction ends, so Position and GtidPosition name a point to resume from only at a
// boundary.
TEST(TMariadbBinlogDecoder, StandsAtATransactionBoundaryOnlyAfterItsCommit)
{
    TMariadbBinlogDecoder decoder;
    decoder.SetTables({{"s", "t"}});
    decoder.Start({"binlog.000007", 4}, TBinlogGtidState::Parse("0-1701-4,1-9-3"));
    // clang-format off
    const std::string gtid = bytesOf({
        /*  0 */ 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // sequence number 5
        /*  8 */ 0x00, 0x00, 0x00, 0x00,                         // domain 0
        /* 12 */ 0x0c,                                           // flags: transactional
        /* 13 */ 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,             // spare
    });
    // clang-format on
    EXPECT_EQ(decoder.Take(eventOf(TBinlogEventType::Gtid, gtid, 500)),
              TBinlogEventKind::TransactionStart);
    // From the GTID event on, the decoder is inside a transaction, and Position and GtidPosition
    // are not yet a point to resume from.
    EXPECT_FALSE(decoder.AtTransactionBoundary());
    // Gtid is the current transaction's GTID, with the server id taken from the event header.
    EXPECT_EQ(decoder.Gtid().Text(), "0-1701-5");
    decoder.Take(eventOf(TBinlogEventType::TableMap, FullTableMap, 600));
    decoder.Take(eventOf(TBinlogEventType::WriteRowsV1, TwoRowsInserted, 700));
    EXPECT_FALSE(decoder.AtTransactionBoundary());
    // GtidPosition still shows the state given to Start, because the transaction has not ended.
    EXPECT_EQ(decoder.GtidPosition().Text(), "0-1701-4,1-9-3");
    const std::string xid = bytesOf({0x2a, 0, 0, 0, 0, 0, 0, 0}); // transaction 42
    EXPECT_EQ(decoder.Take(eventOf(TBinlogEventType::Xid, xid, 731)),
              TBinlogEventKind::TransactionEnd);
    EXPECT_TRUE(decoder.AtTransactionBoundary());
    // Position takes the XID event's next position, 731, and keeps the file given to Start.
    EXPECT_EQ(decoder.Position(), (TBinlogPosition{"binlog.000007", 731}));
    // Only domain 0's entry moves on, to 5; domain 1 keeps 3.
    EXPECT_EQ(decoder.GtidPosition().Text(), "0-1701-5,1-9-3");

    // A DDL statement is a transaction of its own, without COMMIT.
    const std::string standalone = bytesOf({0x06, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0x01});
    // With the header's server id 9, this transaction's GTID becomes 1-9-6, which replaces domain
    // 1's 1-9-3 once the ALTER is taken.
    decoder.Take(eventOf(TBinlogEventType::Gtid, standalone + std::string(6, '\0'), 800, 9));
    EXPECT_EQ(decoder.Take(eventOf(TBinlogEventType::Query,
                                   queryBody("s", "ALTER TABLE t ADD c INT"), 900)),
              TBinlogEventKind::Statement);
    EXPECT_EQ(decoder.Statement().Kind, TBinlogStatementKind::Definition);
    // The boundary follows the Definition statement directly, with no XID event.
    EXPECT_TRUE(decoder.AtTransactionBoundary());
    EXPECT_EQ(decoder.GtidPosition().Text(), "0-1701-5,1-9-6");

    // A rotate body: an 8-byte position, here 4, then the next file's name without a terminating
    // zero.
    const std::string rotate = bytesOf({0x04, 0, 0, 0, 0, 0, 0, 0}) + "binlog.000008";
    EXPECT_EQ(decoder.Take(eventOf(TBinlogEventType::Rotate, rotate, 950)),
              TBinlogEventKind::Rotate);
    // Rotate moves Position to the new file at the offset its body gives, not to the header's next
    // position 950.
    EXPECT_EQ(decoder.Position(), (TBinlogPosition{"binlog.000008", 4}));
}

TEST(TMariadbBinlogDecoder, RefusesALogWrittenByMysql)
{
    std::string description = bytesOf({0x04, 0x00}) + "8.0.36";
    // The server version text fills a fixed 50-byte field after the 2-byte binlog version, padded
    // with zeros.
    description.resize(2 + 50, '\0');
    description += bytesOf({0, 0, 0, 0, 19, 0x38, 0x0d, 0x00, 0x01});
    TMariadbBinlogDecoder decoder;
    try {
        decoder.Take(eventOf(TBinlogEventType::FormatDescription, description, 0));
        ADD_FAILURE() << "a MySQL log was taken";
    } catch (const EBinlogSetupError &error) {
        EXPECT_EQ(error.Setting(), "server");
        // The refusal names the server and the version text read from the description.
        EXPECT_NE(error.Message().find("written by MySQL 8.0.36"), std::string::npos);
    }
    // MySQL's own events, and MariaDB's compressed ones, are refused by name.
    EXPECT_THROW(decoder.Take(eventOf(TBinlogEventType::MysqlTransactionPayload, "")),
                 EBinlogSetupError);
    try {
        decoder.Take(eventOf(TBinlogEventType::WriteRowsCompressedV1, ""));
        ADD_FAILURE() << "a compressed event was taken";
    } catch (const EBinlogSetupError &error) {
        // Compressed row events name log_bin_compress as the setting.
        EXPECT_EQ(error.Setting(), "log_bin_compress");
    }
}

TEST(TMariadbBinlogDecoder, AShortEventFailsNamingItsField)
{
    TMariadbBinlogDecoder decoder;
    decoder.Take(eventOf(TBinlogEventType::TableMap, FullTableMap));
    // Cut inside the first row's DECIMAL.
    const std::string cut = TwoRowsInserted.substr(0, 40);
    // Take still accepts the cut event; the shortfall shows only when NextRow reads the row.
    decoder.Take(eventOf(TBinlogEventType::WriteRowsV1, cut));
    // Offsets count from the row data at byte 10. The DECIMAL starts at event byte 35, which gives
    // offset 25, and a cut at 40 leaves 30 bytes, though the value needs 30 from its start.
    EXPECT_THROW_MESSAGE(decoder.NextRow(),
                         "The binary log event ends inside its DECIMAL (30 bytes at offset 25 "
                         "of 30)");
}

// Each case gives a value, whether to print it as a FLOAT, and the expected text. FLOAT keeps six
// significant digits, and 1234565 and 1234575 show halves rounding to the even digit. DOUBLE keeps
// the shortest digits that read back to the same value. Both switch to an exponent past 1e15 or
// below 1e-15, written with no plus sign or leading zeros.
TEST(TFormatServerDouble, PrintsAsTheServerPrintsFloatAndDouble)
{
    // The server's own texts (SELECT of FLOAT and DOUBLE columns on MariaDB 10.11).
    const std::tuple<double, bool, const char *> cases[] = {
        {3.14159274f, true, "3.14159"},
        {16777217.0f, true, "16777200"},
        {-32500000000.0f, true, "-32500000000"},
        {1e-7f, true, "0.0000001"},
        {0.1f, true, "0.1"},
        {1e20f, true, "1e20"},
        {123456789.0f, true, "123457000"},
        {1.17549435e-38f, true, "1.17549e-38"},
        {1e15f, true, "1e15"},
        {1234565.0f, true, "1234560"},
        {1234575.0f, true, "1234580"},
        {0.0625f, true, "0.0625"},
        {2.5e-5f, true, "0.000025"},
        {3.141592653589793, false, "3.141592653589793"},
        {1e20, false, "1e20"},
        {-32500000000.0, false, "-32500000000"},
        {1e-7, false, "0.0000001"},
        {1.7976931348623157e308, false, "1.7976931348623157e308"},
        {123456789012345678.0, false, "1.2345678901234568e17"},
        {2.2250738585072014e-308, false, "2.2250738585072014e-308"},
        {1e15, false, "1e15"},
        {1e14, false, "100000000000000"},
        {1e-14, false, "0.00000000000001"},
        {1e-15, false, "0.000000000000001"},
        {1e-16, false, "1e-16"},
        {1234567.125, false, "1234567.125"},
        {12345678901234567890.0, false, "1.2345678901234567e19"},
        {5e-324, false, "5e-324"},
        {0.30000000000000004, false, "0.30000000000000004"},
        {0.0, false, "0"},
    };
    for (const auto &[value, asFloat, expected] : cases) {
        char text[40];
        // The text is built from the count FormatServerDouble answers, so the buffer is never read
        // as a zero-terminated string.
        EXPECT_EQ(std::string(text, FormatServerDouble(value, asFloat, text)), expected) << value;
    }
}
