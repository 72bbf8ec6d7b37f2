/*
 * Saves a replication run's checkpoint as name=value lines and reads it back, and derives from one
 * table's shape what its writer needs. ToLines writes the fixed keys, then a Tables count, then
 * one block of TableN. keys per table, numbered from 1. FromLines requires every one of those
 * keys, parses the numbers strictly and rejects a table whose writer column lists differ in
 * length, so a bad state file fails with an Exception that names the key. Each column list travels
 * as the comma text of one value.
 */
#include "UReplicatedTable.h"

#include "UDestFieldPaths.h"
#include "UExceptions.h"
#include "UStringUtils.h"

#include <charconv>

namespace {

// Each list is kept as the comma text of one line's value; fromCommaText reads that same form
// back.
std::string commaText(const TStringList &list)
{
    return list.CommaText();
}

TStringList fromCommaText(const std::string &text)
{
    TStringList list;
    list.SetCommaText(text);
    return list;
}

// The value of the key, which must be there.
std::string required(const TStringList &lines, const std::string &key)
{
    // IndexOfName gives -1 for a missing key, and that becomes an Exception naming the key, so no
    // caller gets an empty default for a missing key.
    const int index = lines.IndexOfName(key);
    if (index < 0)
        throw Exception("The replication checkpoint has no " + key);
    return lines.ValueFromIndex(index);
}

// The trimmed text must parse as a whole: "12a" fails because from_chars stops after "12". A
// negative value for an unsigned type, or a value too large for TNumber, sets error and also
// throws.
template <typename TNumber> TNumber number(const TStringList &lines, const std::string &key)
{
    const std::string text = Trim(required(lines, key));
    TNumber value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        throw Exception("The replication checkpoint's " + key + " is no number: " + text);
    return value;
}

} // namespace

std::string TReplicatedTable::QualifiedName() const
{
    return "`" + Schema + "`.`" + Table + "`";
}

// Each writer column whose field, mapped through DestFieldOfName, goes to _id; the indexes rise,
// so a compound id keeps the column order.
std::vector<int> TReplicatedTable::IdColumns() const
{
    std::vector<int> columns;
    for (int index = 0; index < Fields.Count(); ++index)
        if (GoesToId(DestFieldOfName(Fields[index])))
            columns.push_back(index);
    return columns;
}

int TReplicatedTable::ColumnOf(const std::string &column) const
{
    return Columns.IndexOf(column);
}

TTableStruct TReplicatedTable::Struct() const
{
    TTableStruct tableStruct;
    tableStruct.SchemaName = Schema;
    tableStruct.TableName = Table;
    // Each FieldTypes entry is "column=type". When FieldTypes is shorter, the type is left empty:
    // with Columns a,b and FieldTypes ftInteger this gives "a=ftInteger" and "b=".
    for (int index = 0; index < Columns.Count(); ++index) {
        tableStruct.FieldNames.Add(Columns[index]);
        tableStruct.FieldTypes.Add(Columns[index] + "=" +
                                   (index < FieldTypes.Count() ? FieldTypes[index] : ""));
    }
    // DBFieldTypes gets the whole table's declaration, not only the writer columns.
    tableStruct.DBFieldTypes = Declaration;
    return tableStruct;
}

TStringList TReplicationCheckpoint::ToLines() const
{
    TStringList lines;
    lines.Add("File=" + Position.File);
    lines.Add("Offset=" + std::to_string(Position.Offset));
    lines.Add("Gtid=" + Gtids);
    lines.Add("ServerId=" + std::to_string(ServerId));
    lines.Add("DecimalAs=" + DecimalAsText(DecimalAs));
    lines.Add("BinaryAs=" + BinaryAsText(BinaryAs));
    // The count comes before the table blocks so that FromLines knows how many TableN. prefixes to
    // look for.
    lines.Add("Tables=" + std::to_string(Tables.size()));
    for (size_t index = 0; index < Tables.size(); ++index) {
        const TReplicatedTable &table = Tables[index];
        const std::string prefix = "Table" + std::to_string(index + 1) + ".";
        lines.Add(prefix + "Schema=" + table.Schema);
        lines.Add(prefix + "Name=" + table.Table);
        lines.Add(prefix + "Collection=" + table.Collection);
        lines.Add(prefix + "Columns=" + commaText(table.Columns));
        lines.Add(prefix + "Fields=" + commaText(table.Fields));
        lines.Add(prefix + "FieldTypes=" + commaText(table.FieldTypes));
        lines.Add(prefix + "Declaration=" + commaText(table.Declaration));
    }
    return lines;
}

TReplicationCheckpoint TReplicationCheckpoint::FromLines(const TStringList &lines)
{
    TReplicationCheckpoint checkpoint;
    // Only File, Gtid and the numbers are trimmed; an empty file name after trimming is refused,
    // since the stream could not be opened there.
    checkpoint.Position.File = Trim(required(lines, "File"));
    if (checkpoint.Position.File.empty())
        throw Exception("The replication checkpoint names no binary log file");
    checkpoint.Position.Offset = number<uint64_t>(lines, "Offset");
    checkpoint.Gtids = Trim(required(lines, "Gtid"));
    checkpoint.ServerId = number<uint32_t>(lines, "ServerId");
    // DecimalAs and BinaryAs are passed to their FromText parsers as they stand; both are checked
    // before either is stored, so the message shows both texts.
    const std::string decimalAs = required(lines, "DecimalAs");
    const std::string binaryAs = required(lines, "BinaryAs");
    const std::optional<TDecimalAs> decimal = DecimalAsFromText(decimalAs);
    const std::optional<TBinaryAs> binary = BinaryAsFromText(binaryAs);
    if (!decimal || !binary)
        throw Exception("The replication checkpoint's DecimalAs or BinaryAs is none of their "
                        "kinds: " +
                        decimalAs + ", " + binaryAs);
    checkpoint.DecimalAs = *decimal;
    checkpoint.BinaryAs = *binary;
    // Tables must be a whole number. A missing key in any block, such as Table2.Schema, throws
    // naming it, and no part of the checkpoint is returned.
    const auto count = number<size_t>(lines, "Tables");
    for (size_t index = 0; index < count; ++index) {
        const std::string prefix = "Table" + std::to_string(index + 1) + ".";
        TReplicatedTable table;
        table.Schema = required(lines, prefix + "Schema");
        table.Table = required(lines, prefix + "Name");
        table.Collection = required(lines, prefix + "Collection");
        table.Columns = fromCommaText(required(lines, prefix + "Columns"));
        table.Fields = fromCommaText(required(lines, prefix + "Fields"));
        table.FieldTypes = fromCommaText(required(lines, prefix + "FieldTypes"));
        table.Declaration = fromCommaText(required(lines, prefix + "Declaration"));
        // Declaration is not compared with the others, because it lists every column of the table,
        // not only the writer's.
        if (table.Columns.Count() != table.Fields.Count() ||
            table.Columns.Count() != table.FieldTypes.Count())
            throw Exception("The replication checkpoint's " + prefix +
                            "Columns, Fields and FieldTypes differ in number");
        checkpoint.Tables.push_back(std::move(table));
    }
    return checkpoint;
}
