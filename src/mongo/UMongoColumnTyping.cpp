#include "UMongoColumnTyping.h"

#include "UTableStruct.h"

#include "UDateFormatParser.h"
#include "UDecimal128.h"
#include "UJsonReader.h"
#include "ULog.h"
#include "UMongoConnection.h"
#include "UMongoRowValues.h"
#include "UMongoWire.h"
#include "UStringUtils.h"
#include "UValueTextHelpers.h"

#include <cstring>

namespace {

TLogger &globalLog()
{
    return TLog::GetLogger("Global");
}

// Inline, so that a literal prefix is compared as the few bytes it is: many texts begin with
// the same letter as the prefixes the writer looks for.
[[gnu::always_inline]] inline bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::memcmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// Only unambiguous year-first forms make a date column: ISO date-times with their "T" and,
// beside them, the plain "yyyy-mm-dd" forms in which databases write dates and date-times.
bool isDateFormat(std::string_view format)
{
    const auto has = [format](std::string_view part) {
        return format.find(part) != std::string_view::npos;
    };
    if (!has("yy") || !has("dd") || !has("-"))
        return false;
    return has("T") || startsWith(format, "yyyy-mm-dd");
}

// The part between the first "(" and the next ")", without the double quotes the shell puts
// around long numbers; empty when either bracket is missing.
std::string_view bracketedPart(std::string_view text)
{
    const size_t open = text.find('(');
    if (open == std::string_view::npos)
        return std::string_view();
    const size_t close = text.find(')', open + 1);
    if (close == std::string_view::npos)
        return std::string_view();
    std::string_view part = text.substr(open + 1, close - open - 1);
    if (part.size() >= 2 && part.front() == '"' && part.back() == '"')
        part = part.substr(1, part.size() - 2);
    return part;
}

// A call of the shell's number helpers as the whole text: "NumberInt(...)" with nothing after
// its closing bracket but blanks.
bool isShellCall(std::string_view text)
{
    text = TrimBlanks(text);
    const size_t open = text.find('(');
    return open != std::string_view::npos && text.back() == ')' &&
           text.find(')', open + 1) == text.size() - 1;
}

[[noreturn]] void notAnInteger(std::string_view text)
{
    throw EConvertError(InvalidIntegerText(text));
}

// An optional sign and decimal digits, nothing else: an integer of any size.
bool isPlainInteger(std::string_view text)
{
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    if (text.empty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

template <typename T, size_t N>
std::optional<T> fromText(std::string_view text, const std::pair<std::string_view, T> (&names)[N])
{
    for (const auto &[name, value] : names) {
        if (SameText(text, name))
            return value;
    }
    return std::nullopt;
}

template <typename T, size_t N>
std::string toText(T value, const std::pair<std::string_view, T> (&names)[N])
{
    for (const auto &[name, named] : names) {
        if (named == value)
            return std::string(name);
    }
    return std::string(names[0].first);
}

constexpr std::pair<std::string_view, TDecimalAs> DecimalAsNames[] = {
    {"auto", TDecimalAs::Auto},
    {"double", TDecimalAs::Double},
    {"decimal128", TDecimalAs::Decimal128},
};
constexpr std::pair<std::string_view, TBinaryAs> BinaryAsNames[] = {
    {"auto", TBinaryAs::Auto},
    {"hex", TBinaryAs::Hex},
    {"binary", TBinaryAs::Binary},
};

std::string lowerCaseKey(std::string_view name)
{
    std::string key(name);
    for (char &c : key) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

} // namespace

std::optional<TDecimalAs> DecimalAsFromText(std::string_view text)
{
    return fromText(text, DecimalAsNames);
}

std::optional<TBinaryAs> BinaryAsFromText(std::string_view text)
{
    return fromText(text, BinaryAsNames);
}

std::string DecimalAsText(TDecimalAs value)
{
    return toText(value, DecimalAsNames);
}

std::string BinaryAsText(TBinaryAs value)
{
    return toText(value, BinaryAsNames);
}

TMongoColumnTyping::TMongoColumnTyping(const TDecimalAs &decimalAs, const TBinaryAs &binaryAs)
    : m_decimalAs(decimalAs), m_binaryAs(binaryAs)
{}

TMongoColumnTyping::~TMongoColumnTyping() = default;

void TMongoColumnTyping::SetFieldNames(const TStringList &names)
{
    m_fieldNames = &names;
    m_columnSlots.assign(static_cast<size_t>(names.Count()), nullptr);
    m_storeKinds.assign(static_cast<size_t>(names.Count()), TStoreKind::Unchosen);
    m_jsonDocuments.resize(static_cast<size_t>(names.Count()));
    m_binaryValues.resize(static_cast<size_t>(names.Count()));
    m_binaryReferences.resize(static_cast<size_t>(names.Count()));
    m_nestedColumns.resize(static_cast<size_t>(names.Count()));
}

void TMongoColumnTyping::BeginRun()
{
    m_decimalServerKnown = false;
    m_decimalRefusal.clear();
}

std::string TMongoColumnTyping::DateFormatCacheValue(std::string_view columnName) const
{
    const auto found = m_columnKinds.find(lowerCaseKey(columnName));
    if (found == m_columnKinds.end() || !found->second.Known)
        return std::string();
    return found->second.DateFormat.empty() ? std::string("not_date") : found->second.DateFormat;
}

std::string TMongoColumnTyping::NumberKindCacheValue(std::string_view columnName) const
{
    const auto found = m_columnKinds.find(lowerCaseKey(columnName));
    if (found == m_columnKinds.end() || !found->second.Known)
        return std::string();
    switch (found->second.NumberKind) {
    case TNumberKind::Int64:
        return "int64";
    case TNumberKind::Float:
        return "float";
    case TNumberKind::Bool:
        return "bool";
    case TNumberKind::NotNumber:
        break;
    }
    return "not_number";
}

TDateFormatParser &TMongoColumnTyping::dateParser()
{
    if (!m_dateParser)
        m_dateParser = std::make_unique<TDateFormatParser>();
    return *m_dateParser;
}

bool TMongoColumnTyping::KindSettledBySource(int index) const
{
    // Store's own cases for these kinds return before any cache.
    switch (sourceKind(index)) {
    case TSourceKind::Json:
    case TSourceKind::HexBinary:
    case TSourceKind::Bytes:
    case TSourceKind::Decimal:
    case TSourceKind::WideDecimal:
        return true;
    default:
        return false;
    }
}

void TMongoColumnTyping::ShareColumnKinds(TMongoColumnTyping &other) const
{
    for (const auto &[key, kind] : m_columnKinds) {
        if (kind.Known)
            other.m_columnKinds[key] = kind;
    }
    other.forgetStoreKinds();
}

TMongoColumnTyping::TColumnKind &TMongoColumnTyping::findColumnKind(int index)
{
    TColumnKind *&slot = m_columnSlots[static_cast<size_t>(index)];
    slot = &m_columnKinds[lowerCaseKey((*m_fieldNames)[index])];
    return *slot;
}

void TMongoColumnTyping::learnColumn(TColumnKind &kind, std::string_view text,
                                     TSourceKind sourceKind)
{
    // The kind may be other columns' too (their names differ only in case).
    forgetStoreKinds();
    kind.Known = true;
    kind.DateFormat.clear();
    kind.DateLayout = {};
    switch (sourceKind) {
    // SetValue stores JSON, binary and DECIMAL columns without the caches; should they get
    // here, their texts are texts and numbers.
    case TSourceKind::Text:
    case TSourceKind::Json:
    case TSourceKind::HexBinary:
    case TSourceKind::Bytes:
        kind.NumberKind = TNumberKind::NotNumber;
        return;
    case TSourceKind::Integer:
        kind.NumberKind = TNumberKind::Int64;
        return;
    case TSourceKind::Float:
    case TSourceKind::Decimal:
    case TSourceKind::WideDecimal:
        kind.NumberKind = TNumberKind::Float;
        return;
    case TSourceKind::Boolean:
        kind.NumberKind = TNumberKind::Bool;
        return;
    case TSourceKind::Unknown:
        break;
    }
    const std::string_view format = dateParser().Detect(text);
    kind.DateFormat = isDateFormat(format) ? std::string(format) : std::string();
    kind.DateLayout = DateDigitsLayoutOf(kind.DateFormat);
    if (TryStrToInt64(text))
        kind.NumberKind = TNumberKind::Int64;
    else if (TryStrToFloat(text))
        kind.NumberKind = TNumberKind::Float;
    else if (TryStrToBool(text))
        kind.NumberKind = TNumberKind::Bool;
    else
        kind.NumberKind = TNumberKind::NotNumber;
    kind.Known = true;
}

void TMongoColumnTyping::setCachedValue(TVariant &value, TColumnKind &kind, std::string_view text)
{
    if (!kind.DateFormat.empty()) {
        // The layouts database servers send are read digit by digit; the parser takes the rest.
        if (const std::optional<int64_t> milliseconds = ReadDateDigits(text, kind.DateLayout)) {
            value.SetDateMilliseconds(*milliseconds);
            return;
        }
        if (const std::optional<TDateTime> date = dateParser().TryParse(text, kind.DateFormat)) {
            value.SetDate(*date);
            return;
        }
        // Date columns of text sources mix precisions (with and without fractions, with and
        // without a zone): a value of another date form is still a date.
        const std::string_view own = dateParser().Detect(text);
        if (isDateFormat(own)) {
            if (const std::optional<TDateTime> date = dateParser().TryParse(text, own)) {
                value.SetDate(*date);
                return;
            }
        }
        value.SetString(text);
        return;
    }
    switch (kind.NumberKind) {
    case TNumberKind::Int64:
        if (const std::optional<int64_t> integer = TryStrToInt64(text))
            value.SetInt64(*integer);
        else if (isPlainInteger(TrimBlanks(text)))
            setDecimal128(value, TrimBlanks(text)); // beyond 64 bits: BIGINT UNSIGNED
        else if (const std::optional<double> number = TryStrToFloat(text))
            value.SetDouble(*number);
        else
            value.SetString(text);
        return;
    case TNumberKind::Float:
        if (const std::optional<double> number = TryStrToFloat(text))
            value.SetDouble(*number);
        else
            value.SetString(text);
        return;
    case TNumberKind::Bool:
        if (const std::optional<bool> flag = TryStrToBool(text))
            value.SetBoolean(*flag);
        else
            value.SetString(text);
        return;
    case TNumberKind::NotNumber:
        break;
    }
    value.SetString(text);
}

bool TMongoColumnTyping::setJson(int index, std::string_view text, bool required,
                                 TMongoRowValues &row)
{
    const char first = text.front();
    const char last = text.back();
    if (first == '{' && last == '}') {
        // Plain JSON goes straight into BSON bytes, kept per column from row to row; anything
        // else (shell notation, a malformed text and its error) takes the document reader.
        std::shared_ptr<TRawBSONDocument> &encoded = m_jsonDocuments[static_cast<size_t>(index)];
        if (!encoded)
            encoded = std::make_shared<TRawBSONDocument>();
        encoded->Bytes.Clear();
        if (m_jsonEncoder.Encode(text, encoded->Bytes)) {
            row.Put(static_cast<size_t>(index)).SetObject(encoded);
            return true;
        }
        PBSONDocument document;
        try {
            document = JsonToBson(text);
        } catch (const EJsonKeyException &) {
            throw;
        } catch (const std::exception &) {
            if (required)
                throw;
            // A text that only looks like an object stays the text it is.
            return false;
        }
        row.Put(static_cast<size_t>(index)).SetDocument(std::move(document));
        return true;
    }
    return setJsonMember(index, text, !required, required, row);
}

bool TMongoColumnTyping::setJsonMember(int index, std::string_view text, bool arrayOnly,
                                       bool required, TMongoRowValues &row)
{
    // Parsed on its own, so that a text like [1],"x":[2] cannot add fields beside its own.
    m_jsonText.assign("{\"a\":");
    m_jsonText.append(text);
    m_jsonText.push_back('}');
    const PBSONDocument parsed = NewBSONDocument();
    try {
        JsonIntoBson(m_jsonText, *parsed);
    } catch (const EJsonKeyException &) {
        throw;
    } catch (const std::exception &) {
        if (required)
            throw;
        return false;
    }
    TVariant &member = parsed->PutElement("a");
    if ((arrayOnly && !member.IsArray()) || parsed->Keys().size() != 1) {
        if (required)
            throw EJsonDecodeException("JSON value expected: " + std::string(text));
        return false;
    }
    row.Put(static_cast<size_t>(index)) = std::move(member);
    return true;
}

void TMongoColumnTyping::setNumberText(TVariant &value, std::string_view text)
{
    const std::string_view part = bracketedPart(text);
    if (startsWith(text, "NumberInt")) {
        const std::optional<int> integer = TryStrToInt(part);
        if (!integer)
            notAnInteger(part);
        value.SetInt32(*integer);
        return;
    }
    // startsWith "NumberLong": a 64-bit integer, so that long ids keep every digit; nothing
    // else, since anything else would be stored as another number than the text's.
    if (const std::optional<int64_t> integer = TryStrToInt64(part)) {
        value.SetInt64(*integer);
        return;
    }
    if (isPlainInteger(TrimBlanks(part)))
        throw EConvertError("NumberLong(" + std::string(part) + ") does not fit 64 bits");
    notAnInteger(part);
}

void TMongoColumnTyping::setDecimal(TVariant &value, std::string_view text, bool wide)
{
    if (m_decimalAs == TDecimalAs::Decimal128 || (m_decimalAs == TDecimalAs::Auto && wide)) {
        setDecimal128(value, text);
        return;
    }
    const std::optional<double> number = TryStrToFloat(text);
    if (!number)
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    // Up to 15 digits a double holds every value; a wider column's value must be checked.
    if (wide && !DoubleKeepsDecimalText(TrimBlanks(text), *number))
        throw EConvertError("'" + std::string(text) +
                            "' cannot be stored exactly as a double (DecimalAs=double)");
    value.SetDouble(*number);
}

void TMongoColumnTyping::setDecimal128(TVariant &value, std::string_view text)
{
    TDecimal128 decimal;
    const char *reason = nullptr;
    if (!TryTextToDecimal128(text, decimal, &reason))
        throw EConvertError("'" + std::string(text) +
                            "' cannot be stored exactly as Decimal128: " + reason);
    requireDecimal128Server(text);
    value.SetDecimal128(decimal);
}

void TMongoColumnTyping::requireDecimal128Server(std::string_view text)
{
    if (m_decimalRoot) {
        m_decimalRoot->requireDecimal128Server(text);
        return;
    }
    if (!m_decimalServerKnown) {
        TMongoWire *wire = m_connection ? m_connection->Wire() : nullptr;
        // Without a server there is nothing to ask yet; writing will fail on its own.
        if (!wire)
            return;
        m_decimalServerKnown = true;
        m_decimalRefusal.clear();
        // MongoDB stores Decimal128 from 3.4 (wire version 5) on. FerretDB 1 answers a
        // document holding one by closing the connection, which would lose the whole batch.
        if (wire->ServerInfo().Answered && wire->ServerInfo().MaxWireVersion < 5) {
            m_decimalRefusal = "servers before MongoDB 3.4 cannot store Decimal128 values";
        } else {
            try {
                const TMongoServerInfo &server = wire->ServerKind();
                if (server.IsFerretDb1())
                    m_decimalRefusal =
                        "FerretDB " + server.FerretDbVersion + " cannot store Decimal128 values";
            } catch (const std::exception &error) {
                // The inserts will show whether it can.
                globalLog().Debug(std::string("TMongoWriter: buildInfo failed: ") + error.what());
            }
        }
    }
    if (!m_decimalRefusal.empty())
        throw EConvertError("'" + std::string(text) + "' not written: " + m_decimalRefusal);
}

bool TMongoColumnTyping::StoresBinaryData(int index) const
{
    switch (sourceKind(index)) {
    case TSourceKind::Bytes:
        return m_binaryAs != TBinaryAs::Hex;
    case TSourceKind::HexBinary:
        return m_binaryAs == TBinaryAs::Binary;
    default:
        return false;
    }
}

void TMongoColumnTyping::setBinary(TVariant &value, int index, std::string_view hexText)
{
    if (!StoresBinaryData(index)) {
        value.SetString(hexText);
        return;
    }
    m_holdsLargeValues |= hexText.size() / 2 > LargeValueBytes;
    if (!AssignHexBytes(binaryBytes(value, index), hexText))
        throw EConvertError("'" + std::string(hexText) + "' is no hexadecimal text of bytes");
    m_binaryValues[static_cast<size_t>(index)]->UpdateByteCount();
}

std::string &TMongoColumnTyping::binaryBytes(TVariant &value, int index)
{
    std::shared_ptr<TVariantArray> &bytes = m_binaryValues[static_cast<size_t>(index)];
    if (!bytes)
        bytes = TVariantArray::Create(varByte, 0);
    value.SetArray(bytes);
    return bytes->Bytes();
}

void TMongoColumnTyping::releaseLargeValues()
{
    for (const std::shared_ptr<TVariantArray> &bytes : m_binaryValues) {
        if (bytes && bytes->Bytes().capacity() > LargeValueBytes) {
            std::string().swap(bytes->Bytes());
            bytes->UpdateByteCount();
        }
    }
    for (TNestedColumn &nested : m_nestedColumns) {
        if (nested.Encoder)
            nested.Encoder->ReleaseLargeValues();
        if (nested.Value && nested.Value->Bytes.Size() > LargeValueBytes) {
            nested.Value->Bytes.Release();
            nested.Form = TNestedForm::None;
        }
    }
    m_holdsLargeValues = false;
}

TMongoColumnTyping::TStored TMongoColumnTyping::StoreBytes(int index, std::string_view bytes,
                                                           TMongoRowValues &row, bool referred)
{
    const auto column = static_cast<size_t>(index);
    // As Store: a value refused for its size does not join the row's fields.
    refuseLargerThanADocument(bytes.size());
    TVariant &value = row.Put(column);
    if (bytes.empty()) {
        value.SetNull();
        return TStored();
    }
    m_holdsLargeValues |= bytes.size() > LargeValueBytes;
    std::string &copy = binaryBytes(value, index);
    copy.assign(bytes);
    m_binaryValues[column]->UpdateByteCount();
    if (referred)
        return StoreBytesWhereTheyLie(index, copy, row);
    return TStored{&value, false};
}

TMongoColumnTyping::TStored
TMongoColumnTyping::StoreBytesWhereTheyLie(int index, std::string_view bytes, TMongoRowValues &row)
{
    const auto column = static_cast<size_t>(index);
    refuseLargerThanADocument(bytes.size());
    TVariant &value = row.Put(column);
    if (bytes.empty()) {
        value.SetNull();
        return TStored();
    }
    std::shared_ptr<TBsonBytesReference> &reference = m_binaryReferences[column];
    if (!reference)
        reference = std::make_shared<TBsonBytesReference>();
    reference->Bytes = bytes;
    reference->Text = false;
    value.SetObject(reference);
    return TStored{&value, false};
}

void TMongoColumnTyping::refuseValueOfSize(size_t bytes)
{
    // No value larger than a document can be is copied or read on, whatever a server says of
    // its own limit; a value just below it goes the way of every document too large for its
    // server.
    throw EConvertError("a value of " + std::to_string(bytes) +
                        " bytes is larger than a document can be (" +
                        std::to_string(MaxBsonDocumentSize) + " bytes)");
}

TNestedForm TMongoColumnTyping::EncodeNested(int index, TNestedRows &rows, std::string_view &bytes)
{
    TNestedColumn &nested = m_nestedColumns[static_cast<size_t>(index)];
    if (!nested.Encoder) {
        nested.Encoder = std::make_unique<TMongoNestedRowsEncoder>(
            m_decimalAs, m_binaryAs, m_decimalRoot ? *m_decimalRoot : *this);
        nested.Value = std::make_shared<TRawBSONDocument>();
    }
    nested.Form = TNestedForm::None;
    try {
        nested.Form = nested.Encoder->Encode(rows, nested.Value->Bytes, (*m_fieldNames)[index]);
    } catch (...) {
        // What was read stays for the row's text: an array closed where it stopped.
        nested.Form = nested.Encoder->FormSoFar();
        m_holdsLargeValues = true;
        throw;
    }
    nested.Value->Array = nested.Form == TNestedForm::Array;
    m_holdsLargeValues |= nested.Value->Bytes.Size() > LargeValueBytes;
    bytes = nested.Form == TNestedForm::None ? std::string_view() : nested.Value->Bytes.Bytes();
    return nested.Form;
}

TMongoColumnTyping::TStored TMongoColumnTyping::StoreNested(int index, TNestedRows &rows,
                                                            TMongoRowValues &row)
{
    std::string_view bytes;
    // As Store: a value refused does not join the row's fields.
    const TNestedForm form = EncodeNested(index, rows, bytes);
    TVariant &value = row.Put(static_cast<size_t>(index));
    if (form == TNestedForm::None) {
        value.SetNull();
        return TStored();
    }
    value.SetObject(m_nestedColumns[static_cast<size_t>(index)].Value);
    return TStored{&value, false};
}

TMongoColumnTyping::TStored TMongoColumnTyping::StoreEncodedNested(int index,
                                                                   std::string_view bytes,
                                                                   TNestedForm form,
                                                                   TMongoRowValues &row)
{
    refuseLargerThanADocument(bytes.size());
    TVariant &value = row.Put(static_cast<size_t>(index));
    TNestedColumn &nested = m_nestedColumns[static_cast<size_t>(index)];
    nested.Form = bytes.size() < 5 ? TNestedForm::None : form;
    if (nested.Form == TNestedForm::None) {
        value.SetNull();
        return TStored();
    }
    if (!nested.Value)
        nested.Value = std::make_shared<TRawBSONDocument>();
    nested.Value->Bytes.Assign(bytes);
    nested.Value->Array = form == TNestedForm::Array;
    m_holdsLargeValues |= bytes.size() > LargeValueBytes;
    value.SetObject(nested.Value);
    return TStored{&value, false};
}

std::string TMongoColumnTyping::NestedText(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_nestedColumns.size())
        return std::string();
    const TNestedColumn &nested = m_nestedColumns[static_cast<size_t>(index)];
    if (!nested.Value)
        return std::string();
    return NestedRowsJson(nested.Value->Bytes.Bytes(), nested.Form);
}

TMongoColumnTyping::TSourceKind TMongoColumnTyping::sourceKindOf(std::string_view typeName)
{
    // The client layer's type names of the source's columns, by what their texts can be. Date
    // and time columns and anything unknown are left to the texts themselves.
    static const std::pair<std::string_view, TSourceKind> kinds[] = {
        {"ftString", TSourceKind::Text},        {"ftWideString", TSourceKind::Text},
        {"ftFixedChar", TSourceKind::Text},     {"ftFixedWideChar", TSourceKind::Text},
        {"ftMemo", TSourceKind::Text},          {"ftWideMemo", TSourceKind::Text},
        {"ftShortint", TSourceKind::Integer},   {"ftByte", TSourceKind::Integer},
        {"ftSmallint", TSourceKind::Integer},   {"ftWord", TSourceKind::Integer},
        {"ftInteger", TSourceKind::Integer},    {"ftLongWord", TSourceKind::Integer},
        {"ftLargeint", TSourceKind::Integer},   {"ftSingle", TSourceKind::Float},
        {"ftFloat", TSourceKind::Float},        {"ftBCD", TSourceKind::Decimal},
        {"ftFMTBcd", TSourceKind::WideDecimal}, {"ftBoolean", TSourceKind::Boolean},
        {"ftJSON", TSourceKind::Json},          {"ftBytes", TSourceKind::HexBinary},
        {"ftVarBytes", TSourceKind::HexBinary}, {"ftBlob", TSourceKind::Bytes},
        {"ftBit", TSourceKind::Bytes}};
    for (const auto &[name, kind] : kinds) {
        if (name == typeName)
            return kind;
    }
    return TSourceKind::Unknown;
}

void TMongoColumnTyping::InitBySourceTableStruct(TTableStruct *tableStruct)
{
    m_sourceKinds.clear();
    forgetStoreKinds();
    if (!tableStruct)
        return;
    const TStringList types = tableStruct->GetFieldTypeNames();
    TStringList typeNames;
    for (int index = 0; index < types.Count(); ++index)
        typeNames.Add(types.ValueFromIndex(index));
    InitBySourceTypes(typeNames);
}

void TMongoColumnTyping::InitBySourceTypes(const TStringList &typeNames)
{
    m_sourceKinds.clear();
    for (int index = 0; index < typeNames.Count(); ++index) {
        const TSourceKind kind = sourceKindOf(typeNames[index]);
        m_sourceKinds.push_back(kind);
        // The source's word is new for this run: a column typed by an earlier run's values
        // is typed again.
        if (kind != TSourceKind::Unknown && index < m_fieldNames->Count())
            columnKind(index).Known = false;
    }
    forgetStoreKinds();
}

TMongoColumnTyping::TStoreKind TMongoColumnTyping::chooseStoreKind(int index) const
{
    // The ways Store's cases take, as storeAny would store the same values.
    const TSourceKind source = sourceKind(index);
    if (source == TSourceKind::Decimal)
        return TStoreKind::Decimal;
    if (source != TSourceKind::Text && source != TSourceKind::Unknown &&
        source != TSourceKind::Integer && source != TSourceKind::Float)
        return TStoreKind::Any;
    const TColumnKind *const kind = m_columnSlots[static_cast<size_t>(index)];
    // The column's first value has not typed it yet (a JSON text, say, came first).
    if (kind == nullptr || !kind->Known)
        return TStoreKind::Unchosen;
    if (source == TSourceKind::Text)
        return kind->NumberKind == TNumberKind::NotNumber && kind->DateFormat.empty()
                   ? TStoreKind::Text
                   : TStoreKind::Any;
    if (!kind->DateFormat.empty())
        return TStoreKind::Date;
    if (kind->NumberKind == TNumberKind::Int64)
        return TStoreKind::Int64;
    if (kind->NumberKind == TNumberKind::Float)
        return TStoreKind::Float;
    return TStoreKind::Any;
}

TMongoColumnTyping::TStored TMongoColumnTyping::storeAndChoose(int index, std::string_view text,
                                                               TMongoRowValues &row)
{
    const TStored stored = storeAny(index, text, row);
    // After the value: its column's kind may have been learned from it.
    m_storeKinds[static_cast<size_t>(index)] = chooseStoreKind(index);
    return stored;
}

TMongoColumnTyping::TStored TMongoColumnTyping::storeAny(int index, std::string_view text,
                                                         TMongoRowValues &row)
{
    const auto column = static_cast<size_t>(index);
    if (text.empty()) {
        row.Put(column).SetNull();
        return TStored();
    }
    const TSourceKind source = sourceKind(index);
    // A value no document can hold is refused before anything copies it: a copy of a value
    // of hundreds of megabytes (and the copies of its rejection) is what would exhaust memory.
    // Binary values arrive as two hexadecimal digits a byte.
    const bool hexadecimal = source == TSourceKind::HexBinary || source == TSourceKind::Bytes;
    refuseLargerThanADocument(hexadecimal ? text.size() / 2 : text.size());
    switch (source) {
    case TSourceKind::Json:
        setJson(index, text, true, row);
        return TStored();
    case TSourceKind::HexBinary:
    case TSourceKind::Bytes: {
        TVariant &value = row.Put(column);
        setBinary(value, index, text);
        return TStored{&value, false};
    }
    case TSourceKind::Decimal:
    case TSourceKind::WideDecimal:
        // Columns of up to 15 digits as doubles, as setDecimal stores them, without its call.
        if (source == TSourceKind::Decimal && m_decimalAs != TDecimalAs::Decimal128) {
            if (const std::optional<double> number = TryStrToFloat(text)) {
                row.Put(column).SetDouble(*number);
                return TStored();
            }
        }
        setDecimal(row.Put(column), text, source == TSourceKind::WideDecimal);
        return TStored();
    default:
        break;
    }
    const char first = text.front();
    const char last = text.back();
    // Texts that look like JSON become documents and arrays where they parse; no other
    // column's values look so.
    if (((first == '{' && last == '}') || (first == '[' && last == ']')) &&
        setJson(index, text, false, row))
        return TStored();
    // The first byte settles most values before any prefix is compared.
    // Only a text that is wholly of a shell form is typed by it: "NumberInt(5) apples" and
    // "ISODate is a shell helper" are texts.
    if (first == 'N' && (startsWith(text, "NumberInt") || startsWith(text, "NumberLong")) &&
        isShellCall(text)) {
        setNumberText(row.Put(column), text);
        return TStored();
    }
    if (first == 'I' && startsWith(text, "ISODate") && IsISODateText(text)) {
        const TDateTime date = ParseISODateText(text);
        row.Put(column).SetDate(date);
        return TStored();
    }
    TColumnKind &kind = columnKind(index);
    if (!kind.Known)
        learnColumn(kind, text, source);
    TVariant &value = row.Put(column);
    // A text column stores its texts as they are, as setCachedValue would: the string is then
    // known to be the text without comparing the two.
    if (kind.DateFormat.empty() && kind.NumberKind == TNumberKind::NotNumber) {
        if (text.size() >= TextsReferredFrom && SavesAsPlainString(text)) {
            std::shared_ptr<TBsonBytesReference> &reference = m_binaryReferences[column];
            if (!reference)
                reference = std::make_shared<TBsonBytesReference>();
            reference->Bytes = text;
            reference->Text = true;
            value.SetObject(reference);
            return TStored{&value, true};
        }
        value.SetString(text);
        return TStored{&value, true};
    }
    // The numbers of number columns, as setCachedValue stores them, without its call: most of
    // a wide row's values are such. A text that does not read so takes setCachedValue's way.
    if (kind.DateFormat.empty()) {
        if (kind.NumberKind == TNumberKind::Int64) {
            if (const std::optional<int64_t> integer = TryStrToInt64(text)) {
                value.SetInt64(*integer);
                return TStored{&value, false, true};
            }
        } else if (kind.NumberKind == TNumberKind::Float) {
            if (const std::optional<double> number = TryStrToFloat(text)) {
                value.SetDouble(*number);
                return TStored();
            }
        }
    }
    setCachedValue(value, kind, text);
    // The caches make a 64-bit integer only of a text that reads as that integer; no other
    // path stores one whose text could be read back.
    return TStored{&value, false, value.Kind() == varInt64};
}
