/*
 * Writes a value as indented Extended JSON text through one TExtendedJsonWriter per call, which
 * appends to a single string and hands it back from Write. writeValue picks the form by the
 * value's kind and recurses through writeDocument and writeArray, passing a depth that sets the
 * indent. The canonical flag, fixed at construction, decides whether integers, finite doubles and
 * dates get their typed wrappers. Values with no Extended JSON form of their own fall back to
 * PrettyJson.
 */
#include "UExtendedJson.h"

#include "UBsonDocument.h"
#include "UBsonJson.h"
#include "UBsonVariant.h"
#include "UDateUtils.h"
#include "UDecimal128.h"

#include <QByteArray>
#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr std::string_view ObjectIdPrefix = "ObjectID(\"";
constexpr size_t ObjectIdDigits = 24;

// Loaded documents carry an ObjectId as the text ObjectID("<24 hexadecimal digits>").
bool objectIdDigits(const std::string &text, std::string_view &digits)
{
    // The text must be exactly the prefix, 24 digits, and the closing quote and parenthesis: 10 +
    // 24 + 2 = 36 characters.
    if (text.size() != ObjectIdPrefix.size() + ObjectIdDigits + 2 ||
        text.compare(0, ObjectIdPrefix.size(), ObjectIdPrefix) != 0 ||
        text.compare(text.size() - 2, 2, "\")") != 0)
        return false;
    digits = std::string_view(text).substr(ObjectIdPrefix.size(), ObjectIdDigits);
    // digits is set before the hexadecimal check, so a caller may use it only when true is
    // returned.
    return digits.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

class TExtendedJsonWriter
{
public:
    explicit TExtendedJsonWriter(TExtendedJsonMode mode)
        : m_canonical(mode == TExtendedJsonMode::Canonical)
    {}

    std::string Write(const TVariant &value)
    {
        writeValue(value, 0);
        // The string is moved out, leaving the writer's own in a moved-from state; ExtendedJson
        // makes a new writer for each call.
        return std::move(m_json);
    }

private:
    void writeValue(const TVariant &value, size_t depth);
    void writeDocument(const IBSONDocument &document, size_t depth);
    void writeArray(const TVariantArray &array, size_t depth);
    void writeString(std::string_view text)
    {
        m_json += '"';
        AppendJsonEscaped(m_json, text);
        m_json += '"';
    }
    // {"$key": "text"}
    void writeWrapped(const char *key, std::string_view text)
    {
        m_json += "{\"";
        m_json += key;
        m_json += "\": ";
        writeString(text);
        m_json += '}';
    }
    void writeDouble(double number);
    void writeDate(int64_t milliseconds);
    void newLine(size_t depth)
    {
        m_json += '\n';
        m_json.append(depth * 2, ' ');
    }

    bool m_canonical;
    std::string m_json;
};

void TExtendedJsonWriter::writeValue(const TVariant &value, size_t depth)
{
    if (value.IsArray()) {
        // An array kind with no array behind it is written as null.
        if (!value.ArrayValue())
            m_json += "null";
        else
            writeArray(*value.ArrayValue(), depth);
        return;
    }
    if (value.IsIntegerKind()) {
        const std::string digits = std::to_string(value.IntegerValue());
        if (!m_canonical)
            m_json += digits;
        else
            writeWrapped(value.Kind() == varInt64 ? "$numberLong" : "$numberInt", digits);
        return;
    }
    switch (value.Kind()) {
    case varEmpty:
    case varNull:
        m_json += "null";
        return;
    case varSingle:
    case varDouble:
    case varCurrency:
        writeDouble(value.FloatValue());
        return;
    case varDate:
        // A date that carries its own milliseconds uses them; otherwise its date value is turned
        // into Unix milliseconds.
        writeDate(value.HasDateMilliseconds() ? value.DateMilliseconds()
                                              : DateTimeToUnixMilliseconds(value.DateValue()));
        return;
    case varOleStr: {
        std::string_view digits;
        // A string of the ObjectID("...") form becomes {"$oid": "<digits>"}; any other string is
        // written as a JSON string.
        if (objectIdDigits(value.StringValue(), digits))
            writeWrapped("$oid", digits);
        else
            writeString(value.StringValue());
        return;
    }
    case varBoolean:
        m_json += value.BooleanValue() ? "true" : "false";
        return;
    case varDecimal: {
        char text[Decimal128TextSize];
        writeWrapped("$numberDecimal",
                     std::string_view(text, Decimal128ToChars(value.Decimal128Value(), text)));
        return;
    }
    case varDispatch:
    case varUnknown:
        if (const PBSONDocument document = value.DocumentValue()) {
            writeDocument(*document, depth);
            return;
        }
        break;
    default:
        break;
    }
    // What has no Extended JSON form of its own here is written as the program writes JSON.
    m_json += PrettyJson(value);
}

void TExtendedJsonWriter::writeDocument(const IBSONDocument &document, size_t depth)
{
    const std::shared_ptr<TVariantArray> pairs = document.ToPairArray();
    // The pair array alternates names and values, so count is half its items; with no pairs the
    // document is written as "{}".
    const size_t count = pairs ? pairs->Items().size() / 2 : 0;
    m_json += '{';
    for (size_t index = 0; index < count; ++index) {
        if (index > 0)
            m_json += ',';
        newLine(depth + 1);
        writeString(pairs->Items()[index * 2].StringValue());
        m_json += ": ";
        writeValue(pairs->Items()[index * 2 + 1], depth + 1);
    }
    if (count > 0)
        newLine(depth);
    m_json += '}';
}

void TExtendedJsonWriter::writeArray(const TVariantArray &array, size_t depth)
{
    // A byte array is written as binary data, its bytes as base64 text with subtype "00".
    if (array.IsBytes()) {
        const std::string &bytes = array.Bytes();
        const QByteArray base64 =
            QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64();
        m_json += "{\"$binary\": {\"base64\": ";
        writeString(std::string_view(base64.constData(), static_cast<size_t>(base64.size())));
        m_json += ", \"subType\": \"00\"}}";
        return;
    }
    const std::vector<TVariant> &items = array.Items();
    // An array that holds no array and no object stays on one line with ", " between items, e.g.
    // [1, 2, 3]; otherwise each item goes on its own line one level deeper.
    const bool inline_ = std::none_of(items.begin(), items.end(), [](const TVariant &item) {
        return item.IsArray() || item.IsObjectKind();
    });
    m_json += '[';
    for (size_t index = 0; index < items.size(); ++index) {
        if (index > 0)
            m_json += inline_ ? ", " : ",";
        if (!inline_)
            newLine(depth + 1);
        writeValue(items[index], depth + 1);
    }
    if (!inline_ && !items.empty())
        newLine(depth);
    m_json += ']';
}

void TExtendedJsonWriter::writeDouble(double number)
{
    std::string text;
    if (std::isnan(number)) {
        text = "NaN";
    } else if (std::isinf(number)) {
        text = number < 0 ? "-Infinity" : "Infinity";
    } else {
        char buffer[32];
        // Without a format, to_chars gives the shortest text that reads back as the same double.
        const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, number);
        text.assign(buffer, result.ptr);
        // A double stays one when read back: 1 would read as an integer.
        if (text.find_first_of(".eEn") == std::string::npos)
            text += ".0";
    }
    // Relaxed mode writes finite numbers bare; NaN and the infinities have no JSON number form, so
    // both modes wrap them, e.g. {"$numberDouble": "Infinity"}.
    if (!m_canonical && std::isfinite(number))
        m_json += text;
    else
        writeWrapped("$numberDouble", text);
}

void TExtendedJsonWriter::writeDate(int64_t milliseconds)
{
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
    const int year = time.date().year();
    // Relaxed dates from 1970 to 9999 become ISO text with milliseconds; other years, and every
    // canonical date, become {"$date": {"$numberLong": "<milliseconds>"}}.
    if (!m_canonical && year >= 1970 && year <= 9999) {
        writeWrapped("$date", time.toString(Qt::ISODateWithMs).toStdString());
        return;
    }
    m_json += "{\"$date\": ";
    writeWrapped("$numberLong", std::to_string(milliseconds));
    m_json += '}';
}

} // namespace

std::string ExtendedJson(const TVariant &value, TExtendedJsonMode mode)
{
    return TExtendedJsonWriter(mode).Write(value);
}
