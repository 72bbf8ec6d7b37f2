/*
 * Turns a BSON document or a single value into JSON text, either compact or indented with each
 * document's members sorted by name. TJsonWriter does not recurse. writeValue writes a plain value
 * in place, or pushes a TJsonLevel through enterDocument or enterArray, which also write the
 * opening bracket. run then takes the top level of m_levels, writes its next member or closes it,
 * and repeats until the stack is empty. That stack is the state all of these share, and
 * elementPath reads it to say in an error message where the failing element sits. Each public
 * function builds a new writer and calls write once, because write moves the text out.
 */
#include "UJsonWriter.h"

#include "UJsonText.h"
#include "UStringUtils.h"
#include "UUtf8.h"
#include "UValueTextHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The platform's general number format with 15 significant digits: fixed notation while the
// integer part has at most 15 digits and the magnitude is at least 0.00001, else "1.5E20".
std::string floatText(double value)
{
    // NaN, the infinities and zero are answered before the digit work. This also makes negative
    // zero print as "0" rather than "-0".
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    if (value == 0)
        return "0";
    char buffer[64];
    // One digit before the point and 14 after give 15 significant digits, rounded by snprintf. For
    // 1234.5 this yields "1.23450000000000e+03".
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    // buffer: [-]d.dddddddddddddde[+-]XX
    std::string text = buffer;
    const size_t exponentAt = text.find('e');
    const int exponent = std::atoi(text.c_str() + exponentAt + 1);
    const bool negative = text[0] == '-';
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < exponentAt; ++i)
        if (text[i] != '.')
            digits += text[i];
    // Trailing zeros are dropped, but at least one digit stays. For 1234.5 the digits
    // "123450000000000" become "12345".
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string result = negative ? "-" : "";
    // An exponent of 15 or more means 16 or more integer digits, and an exponent of -6 or less
    // means a magnitude below 0.00001. Both switch to the E form, so 1.5e20 gives "1.5E20" and
    // 1e15 gives "1E15".
    if (exponent >= 15 || exponent < -5) {
        result += digits[0];
        if (digits.size() > 1)
            result += "." + digits.substr(1);
        result += "E" + std::to_string(exponent);
        return result;
    }
    if (exponent < 0) {
        result += "0.";
        // A negative exponent needs -exponent-1 zeros after the point. 0.00012 has exponent -4 and
        // digits "12", so three zeros give "0.00012".
        result.append(static_cast<size_t>(-exponent - 1), '0');
        result += digits;
        return result;
    }
    const auto integerDigits = static_cast<size_t>(exponent + 1);
    // When there are fewer digits than integer places, zeros fill them. 1500 has digits "15" and 4
    // integer places, so it gives "1500". 1234.5 splits after 4 digits and gives "1234.5".
    if (digits.size() <= integerDigits) {
        result += digits;
        result.append(integerDigits - digits.size(), '0');
    } else {
        result += digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
    }
    return result;
}

std::string dateText(TDateTime value)
{
    const TDateParts parts = DecodeDateTime(value);
    char buffer[64];
    // The date is written as a quoted string with milliseconds and no time zone suffix.
    std::snprintf(buffer, sizeof buffer, "\"%04d-%02d-%02dT%02d:%02d:%02d.%03d\"", parts.Year,
                  parts.Month, parts.Day, parts.Hour, parts.Minute, parts.Second,
                  parts.Millisecond);
    return buffer;
}

// One open document or array on the writer's stack. Index is the position of the next member to
// write, so once a member is written its own position is Index-1.
struct TJsonLevel
{
    bool IsDocument = true;
    // A document's pair array holds the name of member i at 2*i and its value at 2*i+1.
    std::shared_ptr<TVariantArray> Elements; // document: its pair array
    size_t Index = 0;
    size_t Count = 0;
    // Indented documents: the members in name order.
    std::vector<size_t> Order;
    // Indented arrays of plain values stay on one line.
    bool Inline = false;

    // Maps a write position to a stored member. An empty Order, which holds in compact output and
    // for documents of at most one member, keeps the stored order.
    size_t memberAt(size_t index) const { return Order.empty() ? index : Order[index]; }
};

std::string elementPath(const std::vector<TJsonLevel> &levels)
{
    std::string path;
    for (const TJsonLevel &level : levels) {
        // run has already advanced Index past the element being written, so the current one is
        // Index-1. A level that has not started reports position 0. A path reads like ' "orders"
        // #2 "price"'.
        const size_t current = level.Index == 0 ? 0 : level.Index - 1;
        if (level.IsDocument) {
            path += " \"";
            // An empty document has no name to show, so it reports "".
            if (current < level.Count)
                path += level.Elements->Items()[level.memberAt(current) * 2].StringValue();
            path += "\"";
        } else {
            path += " #" + std::to_string(current);
        }
    }
    return path;
}

// Walks a value depth-first through a stack of levels. Compact, or indented for people to read:
// two blanks per level, each document's members sorted by name (UTF-16 code unit order), arrays
// of plain values (binary data among them) on one line.
class TJsonWriter
{
public:
    explicit TJsonWriter(bool pretty) : m_pretty(pretty) { m_levels.reserve(32); }

    std::string write(const TVariant &value)
    {
        writeValue(value);
        run();
        return std::move(m_json);
    }
    std::string write(const IBSONDocument &document)
    {
        enterDocument(document);
        run();
        return std::move(m_json);
    }

private:
    void enterDocument(const IBSONDocument &document);
    void enterArray(const std::shared_ptr<TVariantArray> &array);
    // Writes a plain value, or enters a document or an array.
    void writeValue(const TVariant &value);
    void run();
    void newLine(size_t depth)
    {
        m_json += '\n';
        m_json.append(depth * 2, ' ');
    }

    bool m_pretty;
    std::string m_json;
    std::vector<TJsonLevel> m_levels;
};

void TJsonWriter::enterDocument(const IBSONDocument &document)
{
    // Documents are refused once more than 10000 levels are open.
    if (m_levels.size() > 10000)
        throw EJsonEncodeException("Document nested too deeply" + elementPath(m_levels));
    TJsonLevel level;
    level.Elements = document.ToPairArray();
    level.Count = static_cast<size_t>(level.Elements->Count(0));
    // Names are compared as UTF-16, so the order follows UTF-16 code units rather than UTF-8
    // bytes. stable_sort keeps members with the same name in their stored order.
    if (m_pretty && level.Count > 1) {
        std::vector<std::u16string> keys;
        keys.reserve(level.Count);
        for (size_t index = 0; index < level.Count; ++index)
            keys.push_back(Utf8ToUtf16(level.Elements->Items()[index * 2].StringValue()));
        level.Order.resize(level.Count);
        for (size_t index = 0; index < level.Count; ++index)
            level.Order[index] = index;
        std::stable_sort(level.Order.begin(), level.Order.end(),
                         [&](size_t left, size_t right) { return keys[left] < keys[right]; });
    }
    m_levels.push_back(std::move(level));
    m_json += '{';
}

void TJsonWriter::enterArray(const std::shared_ptr<TVariantArray> &array)
{
    // A null array gets the same message as one with more than one dimension.
    if (!array || array->DimensionCount() != 1)
        throw EJsonEncodeException("VarArray: multi-dimensional arrays not supported" +
                                   elementPath(m_levels));
    TJsonLevel level;
    level.IsDocument = false;
    level.Elements = array;
    // A byte array counts its bytes, because Items does not hold them.
    level.Count = array->IsBytes() ? array->Bytes().size() : array->Items().size();
    // An array is kept on one line when none of its items is an array or an object. An empty array
    // and any byte array always stay on one line.
    level.Inline =
        m_pretty &&
        (array->IsBytes() ||
         std::none_of(array->Items().begin(), array->Items().end(),
                      [](const TVariant &item) { return item.IsArray() || item.IsObjectKind(); }));
    m_levels.push_back(std::move(level));
    m_json += '[';
}

void TJsonWriter::run()
{
    while (!m_levels.empty()) {
        TJsonLevel &level = m_levels.back();
        // A finished level closes here. In indented output a level with members puts its bracket
        // on its own line, one step left of the members. An empty level writes "{}" or "[]".
        if (level.Index >= level.Count) {
            if (m_pretty && !level.Inline && level.Count > 0)
                newLine(m_levels.size() - 1);
            m_json += level.IsDocument ? '}' : ']';
            m_levels.pop_back();
            continue;
        }
        if (level.Index > 0)
            m_json += m_pretty && level.Inline ? ", " : ",";
        // Members of indented, non-inline levels each begin a new line one step deeper than the
        // level's bracket. Inline levels use only ", " between items.
        if (m_pretty && !level.Inline)
            newLine(m_levels.size());
        TVariant element;
        if (level.IsDocument) {
            const size_t member = level.memberAt(level.Index);
            m_json += '"';
            AppendJsonEscaped(m_json, level.Elements->Items()[member * 2].StringValue());
            m_json += m_pretty ? "\": " : "\":";
            // The value is copied out, and Index advanced, before writeValue. writeValue can push
            // onto m_levels, and the reallocation that follows may leave the reference level
            // dangling.
            element = level.Elements->Items()[member * 2 + 1];
        } else {
            element = level.Elements->Element(level.Index);
        }
        ++level.Index;
        writeValue(element);
    }
}

void TJsonWriter::writeValue(const TVariant &element)
{
    const TVarType kind = element.Kind();
    // The array flag is tested first because it combines with the element's type bits. Without
    // this test, an array of integers would reach the integer branch.
    if (kind & varArray) {
        enterArray(element.ArrayValue());
        return;
    }
    if (kind & varByRef)
        throw EJsonEncodeException("VarByRef: not implemented" + elementPath(m_levels));
    if (element.IsIntegerKind()) {
        m_json += std::to_string(element.IntegerValue());
        return;
    }
    switch (kind) {
    case varNull:
        m_json += "null";
        break;
    case varSingle:
    case varDouble:
    // A currency value is written through FloatValue, the same as a double.
    case varCurrency:
        m_json += floatText(element.FloatValue());
        break;
    case varDate:
        m_json += dateText(element.DateValue());
        break;
    case varOleStr:
        m_json += '"';
        AppendJsonEscaped(m_json, element.StringValue());
        m_json += '"';
        break;
    case varBoolean:
        m_json += element.BooleanValue() ? "true" : "false";
        break;
    case varDecimal: {
        // Decimal128ToChars fills the buffer and returns the text's length. The result is written
        // in the extended form {"$numberDecimal":"..."} so that no digit is lost.
        char text[Decimal128TextSize];
        m_json += m_pretty ? "{\"$numberDecimal\": \"" : "{\"$numberDecimal\":\"";
        m_json.append(text, Decimal128ToChars(element.Decimal128Value(), text));
        m_json += "\"}";
        break;
    }
    case varDispatch:
    case varUnknown: {
        // An object value with no object behind it is written as null. An object that exposes no
        // document is refused.
        if (!element.ObjectValue()) {
            m_json += "null";
            break;
        }
        const PBSONDocument embedded = element.DocumentValue();
        if (!embedded)
            throw EJsonEncodeException("No supported interface found on object" +
                                       elementPath(m_levels));
        enterDocument(*embedded);
        break;
    }
    default: {
        // The failure names the variant type in four hex digits, followed by the element's path.
        throw EJsonEncodeException("Unsupported variant type " + HexNumber(kind, 4) +
                                   elementPath(m_levels));
    }
    }
}

} // namespace

std::string BsonToJson(const IBSONDocument &document)
{
    return TJsonWriter(false).write(document);
}

std::string PrettyJson(const IBSONDocument &document)
{
    return TJsonWriter(true).write(document);
}

std::string PrettyJson(const TVariant &value)
{
    return TJsonWriter(true).write(value);
}
