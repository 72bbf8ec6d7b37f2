/*
 * Each row type is checked once without a source time zone and once with one. A table of many
 * column types is filled from a list of literal rows. Every row is then updated to the values of
 * the next row, and then all rows are deleted. The log is read from a position taken before the
 * inserts. ReaderRows captures what the reader gives after the insert and again after the update.
 * ExpectSameRows matches these against the decoded images of each change kind. Columns holds the
 * column names for failure messages and must be filled before any comparison.
 */
#include "BinlogServerFixture.h"

#include "USourceTimeZone.h"
#include "UUniDBReader.h"
#include "UUniQuery.h"

#include <gtest/gtest.h>

// The oracle of the decoder: a row read from the binary log must give the writer exactly what
// the flat conversion's reader gives for the same row read with SELECT, so that the stream's
// documents are those of an Upsert run. Every column type MariaDB logs, inserted, updated and
// deleted, compared value by value.
namespace {

// Adds the reader-side capture and the per-kind comparison. Both index rows and columns
// positionally.
class TBinlogRowsAgainstReaderTest : public TBinlogServerTest
{
protected:
    // The table's rows as the reader gives them, shown as ReadChanges shows decoded values.
    // CHAR, INET6, UUID and TIME are shown as the server's own text: the reader gives that
    // once it no longer pads CHAR and keeps TIME's fraction (the server's text is the
    // reader's oracle there).
    std::vector<std::vector<std::string>> ReaderRows(const std::string &table)
    {
        // Rows are read ordered by id. The comparison relies on the log carrying each kind of
        // change in that same id order.
        const std::string statement =
            "select * from `" + Schema() + "`.`" + table + "` order by id";
        TUniQuery server(&Connection());
        server.SQL = statement;
        server.Open();
        std::vector<std::vector<std::string>> serverRows;
        std::vector<bool> serverText;
        // One flag per column, by position. A flagged column takes the value from the plain query
        // below instead of from the reader. This assumes the query and the reader return columns
        // in the same order.
        for (const TUniField &field : server.Fields())
            serverText.push_back(field.DataType == TFieldType::ftFixedChar ||
                                 field.DataType == TFieldType::ftFixedWideChar ||
                                 field.DataType == TFieldType::ftTime);
        // The query's rows are collected in full first, because the reader loop below looks them
        // up by row index.
        for (; !server.Eof(); server.Next()) {
            std::vector<std::string> row;
            for (int column = 0; column < server.FieldCount(); ++column)
                row.push_back(server.IsNull(column) ? "NULL" : std::string(server.Value(column)));
            serverRows.push_back(row);
        }
        server.Close();

        TUniDBReader reader;
        reader.SetConnection(&Connection());
        reader.SourceKind = "Table";
        reader.SchemaName = Schema();
        reader.TableName = table;
        reader.Statement = statement;
        reader.Open();
        std::vector<std::vector<std::string>> rows;
        // The row counter indexes serverRows. The reader must therefore return no more rows than
        // the query did, or the lookup goes out of range.
        for (size_t row = 0; reader.HasData(); reader.Next(), ++row) {
            std::vector<std::string> values;
            for (int column = 0; column < reader.ColumnCount(); ++column) {
                if (serverText[column]) {
                    values.push_back(serverRows[row][column]);
                    continue;
                }
                // NULL is taken from the reader's data set.
                const bool isNull = reader.DataSet()->IsNull(column);
                const bool bytes = reader.GivesBytes(column);
                // Raw bytes are fetched only for byte columns. For text columns ShownValue never
                // looks at the raw argument, so an empty view is passed.
                values.push_back(ShownValue(isNull, bytes, reader.Value(column),
                                            bytes ? reader.BytesValue(column) : ""));
            }
            rows.push_back(values);
        }
        reader.Close();
        return rows;
    }

    void ExpectSameRows(const std::vector<std::vector<std::string>> &expected,
                        const std::vector<TDecodedChange> &changes, TBinlogRowChange change,
                        bool before)
    {
        // Keeps only the changes of the requested kind, in log order, taking the before or the
        // after image as asked.
        std::vector<std::vector<std::string>> decoded;
        for (const TDecodedChange &item : changes) {
            if (item.Change == change)
                decoded.push_back(before ? item.Before : item.After);
        }
        // A count mismatch stops this helper here, before the loop would index past the shorter
        // list.
        ASSERT_EQ(decoded.size(), expected.size());
        for (size_t row = 0; row < expected.size(); ++row) {
            ASSERT_EQ(decoded[row].size(), expected[row].size());
            // Failure messages print the row 1-based and name the column from Columns. Columns
            // must therefore match the decoded column order.
            for (size_t column = 0; column < expected[row].size(); ++column)
                EXPECT_EQ(decoded[row][column], expected[row][column])
                    << "row " << row + 1 << ", column " << Columns[column];
        }
    }

    // The table's column names in table order, filled once by the test before the zone loop.
    std::vector<std::string> Columns;
};

// Declares one column per logged type, with several precisions, lengths and character sets. The
// table default is utf8mb4, so unmarked text columns use it.
const char *const AllTypesTable = R"(create table t (
    id int primary key,
    ti tinyint, tu tinyint unsigned, si smallint, su smallint unsigned,
    mi mediumint, mu mediumint unsigned, ii int, iu int unsigned, bi bigint,
    bu bigint unsigned,
    d1 decimal(10,3), d2 decimal(65,30), d3 decimal(5,0), d4 decimal(20,20),
    fl float, db double, f73 float(7,3), d104 double(10,4),
    b1 bit(1), b9 bit(9), b64 bit(64),
    dt date, t0 time, t1 time(1), t3 time(3), t6 time(6),
    dt0 datetime, dt2 datetime(2), dt6 datetime(6),
    ts0 timestamp null, ts3 timestamp(3) null, ts6 timestamp(6) null,
    yr year,
    ch char(10), chl char(100), chn char(3) character set latin1, chb char(5) character set binary,
    vc varchar(20), vcl varchar(300), vcn varchar(20) character set latin1,
    vcy varchar(20) character set cp1251,
    bn binary(4), vb varbinary(10), vbl varbinary(300),
    tt tinytext, tx text, mt mediumtext, lt longtext,
    tb tinyblob, bl blob, mb mediumblob, lb longblob,
    en enum('a','b','ç'), st set('x','y','z'), en2 enum('e1','e2') character set latin1,
    js json, g geometry, pt point,
    i6 inet6, uu uuid
) character set utf8mb4)";

// One row per line; a row's values in the table's order.
const char *const AllTypesRows[] = {
    // Everyday values.
    "(1, 1, 2, 300, 40000, 70000, 16000000, 123456, 4000000000, 9007199254740993, "
    "18446744073709551615, 12.5, 1.5, 42, 0.5, 3.14159274, 3.141592653589793, 1.5, 1.5, "
    "b'1', b'100000001', b'1000000000000000000000000000000000000000000000000000000000000001', "
    "'2024-02-29', '12:34:56', '12:34:56.7', '12:34:56.789', '12:34:56.123456', "
    "'2024-02-29 13:14:15', '2024-02-29 13:14:15.25', '2024-02-29 13:14:15.000500', "
    "'2024-02-29 13:14:15', '2024-02-29 13:14:15.123', '2024-02-29 13:14:15.999999', 2024, "
    "'ab', 'long ' , 'é', 'bin', 'h\xC3\xA9llo', REPEAT('x', 280), 'Grüße', "
    "_utf8mb4'\xD0\x9F\xD1\x80\xD0\xB8', 0x0AFF, 0x0AFF00, REPEAT('b', 290), 'tiny', "
    "'text 😀', 'medium', 'long', 0x00FF, 'blob', 'mb', REPEAT('L', 70000), 'ç', 'x,z', 'e2', "
    "'{\"k\": [1, 2]}', ST_GeomFromText('LINESTRING(0 0, 1 1)'), POINT(1.5, -2), '::1', "
    "'6ccd780c-baba-1026-9564-5b8c656024db')",
    // Limits and signs.
    "(2, -128, 255, -32768, 65535, -8388608, 16777215, -2147483648, 4294967295, "
    "-9223372036854775808, 0, -9999999.999, "
    "-12345678901234567890123456789012345.678901234567890123456789012345, -99999, "
    "-0.00000000000000000001, -32500000000, -1e-7, -1.25, 2.00015, b'0', b'000000001', "
    "b'0', '1000-01-01', '-838:59:59', '-00:00:00.5', '-00:00:01.5', '-838:59:58.999999', "
    "'1000-01-01 00:00:00', '9999-12-31 23:59:59.99', '1970-01-01 00:00:00.000001', "
    "'1970-01-01 00:00:01', '2038-01-19 03:14:07.999', '1999-12-31 23:59:59.000001', 1901, "
    "'x', 'y', 'z', 'z', '', '', '', '', 0x00000000, 0x00, 0x00, '', '', '', '', '', '', '', "
    "'', 'a', '', 'e1', '[]', ST_GeomFromText('POLYGON((0 0,4 0,4 4,0 0))'), POINT(0, 0), "
    "'2001:db8::ff00:42:8329', '123e4567-e89b-42d3-a456-426614174000')",
    // Every column NULL.
    "(3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
    "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
    "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
    "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
    "NULL)",
    // Zeros and zero dates (sql_mode allows them for this insert).
    "(4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, b'0', b'0', b'0', "
    "'0000-00-00', '00:00:00', '00:00:00.0', '00:00:00.000', '00:00:00.000000', "
    "'0000-00-00 00:00:00', '2024-00-15 10:00:00.50', '2024-02-00 00:00:00.000000', "
    "'0000-00-00 00:00:00', NULL, NULL, 0, 'a  ', ' lead', 'a', 'a', ' ', ' ', ' ', ' ', "
    "0x01, 0x0000, 0xFFFF, ' ', ' ', ' ', ' ', 0x00, 0x00, 0x00, 0x00, 'b', 'x,y,z', 'e1', "
    "'{}', NULL, NULL, '::', '00000000-0000-0000-0000-000000000000')",
    // Numbers that print in their exponent form, addresses in their special forms.
    "(5, 127, 128, 1, 1, 1, 1, 1, 1, 9223372036854775807, 9223372036854775808, 0.001, "
    "0.000000000000000000000000000001, 1, 0.99999999999999999999, 1e20, "
    "1.7976931348623157e308, 9999.999, 999999.9999, b'1', b'111111111', "
    "b'1111111111111111111111111111111111111111111111111111111111111111', '9999-12-31', "
    "'838:59:59', '838:59:59.9', '-12:00:00.001', '00:00:00.000001', '9999-12-31 23:59:59', "
    "'0001-01-01 00:00:00.01', '2024-03-31 02:30:00.5', NULL, NULL, NULL, 2155, "
    "'1234567890', REPEAT('é', 100), 'abc', 'abcde', REPEAT('v', 20), REPEAT('w', 300), "
    "'Ää', 'Яя', 0xFFFFFFFF, 0xFFFFFFFFFFFFFFFFFFFF, REPEAT(0xAB, 300), REPEAT('t', 255), "
    "REPEAT('u', 65535), REPEAT('m', 70000), 'x', REPEAT(0xCD, 255), REPEAT(0xEF, 65535), "
    "0x00, 0x01, NULL, 'y', NULL, '{\"a\": {\"b\": null}}', NULL, POINT(-1e10, 1e-10), "
    "'::ffff:192.0.2.128', 'ffffffff-ffff-ffff-ffff-ffffffffffff')",
    "(6, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
    "NULL, 1e-45, 5e-324, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
    "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
    "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
    "NULL, NULL, NULL, NULL, '::1.2.3.4', NULL)",
    "(7, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
    "NULL, 16777217, 123456789012345678, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
    "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
    "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
    "NULL, NULL, NULL, NULL, NULL, NULL, 'fe80::1:0:0:1', NULL)",
    "(8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
    "NULL, 0.1, 1e15, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
    "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
    "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
    "NULL, NULL, NULL, '1:0:0:1:0:0:0:1', NULL)",
    "(9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
    "NULL, 123456789, 0.30000000000000004, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
    "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
    "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
    "NULL, NULL, NULL, NULL, NULL, NULL, '2001:db8:0:0:1::1', NULL)",
};

} // namespace

// Runs the whole insert, update and delete cycle for each zone setting and compares all four
// images.
TEST_F(TBinlogRowsAgainstReaderTest, EveryColumnTypeDecodesAsTheReaderReadsIt)
{
    if (!Ready())
        return;
    // The column names are read once and reused for the update assignments and for failure
    // messages.
    Exec(AllTypesTable);
    {
        TUniQuery query(&Connection());
        query.SQL = "select * from t";
        query.Open();
        for (const TUniField &field : query.Fields())
            Columns.push_back(field.Name);
        query.Close();
    }
    // The empty name stands for no source time zone. It is set on the connection for the reader
    // and leaves the decoder's zone null.
    for (const char *zoneName : {"", "Europe/Berlin"}) {
        SCOPED_TRACE(std::string("zone ") + zoneName);
        // Clears any rows left over before taking the start position, so this delete's events fall
        // outside what is read.
        Exec("delete from t");
        const TBinlogPosition start = EndPosition();
        // An empty sql_mode lets the zero dates and other lenient values in the fourth row be
        // inserted.
        Exec("set session sql_mode = ''");
        for (const char *row : AllTypesRows)
            Exec(std::string("insert into t values ") + row);
        // The reader converts through the connection's zone. The decoder below gets a zone of the
        // same name, so both sides use the same setting.
        Connection().SourceTimeZone = zoneName;
        const auto inserted = ReaderRows("t");
        // Every row takes the values of the next one (the last those of the first), so that
        // every column of every row changes, NULLs included.
        std::string assignments;
        // id is left out, so each row keeps its key and only its other columns change.
        for (const std::string &column : Columns) {
            if (column == "id")
                continue;
            assignments += std::string(assignments.empty() ? "" : ", ") + "a.`" + column +
                           "` = b.`" + column + "`";
        }
        // The copy holds the values from before the update, so every row reads its neighbour's old
        // values even after the neighbour has itself been updated.
        Exec("create temporary table n as select * from t");
        // With nine rows, a row takes the values of id % 9 + 1. For example, id 1 takes id 2's
        // values and id 9 takes id 1's.
        Exec("update t a join n b on b.id = a.id % " + std::to_string(std::size(AllTypesRows)) +
             " + 1 set " + assignments);
        Exec("drop temporary table n");
        const auto updated = ReaderRows("t");
        // The delete logs before images that should equal the updated rows.
        Exec("delete from t");

        std::unique_ptr<TSourceTimeZone> zone;
        // An empty name leaves the pointer null, and ReadChanges then passes no zone to the
        // decoder.
        if (*zoneName)
            zone = std::make_unique<TSourceTimeZone>(zoneName);
        const std::vector<TDecodedChange> changes = ReadChanges(start, "t", zone.get());
        // Insert after-images and update before-images must both match the inserted rows. Update
        // after-images and delete before-images must both match the updated rows.
        ExpectSameRows(inserted, changes, TBinlogRowChange::Insert, false);
        ExpectSameRows(inserted, changes, TBinlogRowChange::Update, true);
        ExpectSameRows(updated, changes, TBinlogRowChange::Update, false);
        ExpectSameRows(updated, changes, TBinlogRowChange::Delete, true);
    }
}
