/*
 * Builds TVariant values and converts them back. Each static factory creates a default variant and
 * passes it to the matching setter, which records the kind in m_kind and the value in one field:
 * m_integer for integer and boolean kinds, m_float for floats and dates, m_string, m_decimal,
 * m_object for documents and objects, or m_array for arrays. TryNumber, NumberEquals and AsText
 * read the value back according to m_kind. TVariantArray stores its elements flat, keeping byte
 * arrays as raw bytes in m_bytes and other element kinds as variants in m_items.
 */
#include "UBsonVariant.h"

#include "UAppendBuffer.h"
#include "UBsonDocument.h"
#include "UStringUtils.h"

#include <cmath>
#include <cstdio>

TVariant TVariant::Null()
{
    TVariant value;
    value.m_kind = varNull;
    return value;
}

TVariant TVariant::FromInt32(int32_t value)
{
    TVariant result;
    result.SetInt32(value);
    return result;
}

TVariant TVariant::FromInt64(int64_t value)
{
    TVariant result;
    result.SetInt64(value);
    return result;
}

TVariant TVariant::FromInteger(TVarType kind, int64_t value)
{
    TVariant result;
    result.SetInteger(kind, value);
    return result;
}

TVariant TVariant::FromDouble(double value)
{
    TVariant result;
    result.SetDouble(value);
    return result;
}

TVariant TVariant::FromFloat(TVarType kind, double value)
{
    TVariant result;
    result.SetFloat(kind, value);
    return result;
}

TVariant TVariant::FromDate(TDateTime value)
{
    TVariant result;
    result.SetDate(value);
    return result;
}

TVariant TVariant::FromString(std::string_view value)
{
    TVariant result;
    result.SetString(value);
    return result;
}

TVariant TVariant::FromBoolean(bool value)
{
    TVariant result;
    result.SetBoolean(value);
    return result;
}

TVariant TVariant::FromDecimal128(const TDecimal128 &value)
{
    TVariant result;
    result.SetDecimal128(value);
    return result;
}

TVariant TVariant::FromDocument(std::shared_ptr<IBSONDocument> document)
{
    TVariant result;
    result.SetDocument(std::move(document));
    return result;
}

TVariant TVariant::FromObject(std::shared_ptr<IVariantObject> object)
{
    TVariant result;
    result.SetObject(std::move(object));
    return result;
}

TVariant TVariant::FromArray(std::shared_ptr<TVariantArray> array)
{
    TVariant result;
    result.SetArray(std::move(array));
    return result;
}

TVariant TVariant::FromBytes(std::string_view bytes)
{
    // A byte array keeps its content in m_bytes, so the bytes are copied with one assign.
    auto array = TVariantArray::Create(varByte, static_cast<int>(bytes.size()));
    array->Bytes().assign(bytes);
    return FromArray(std::move(array));
}

TVariant TVariant::OfKind(TVarType kind)
{
    TVariant result;
    // Only the kind is set; no value field is written.
    result.m_kind = kind;
    return result;
}

void TVariant::SetInteger(TVarType kind, int64_t value)
{
    // The kind is stored as given, so the caller decides which integer kind the value counts as.
    m_kind = kind;
    m_integer = value;
}

void TVariant::SetFloat(TVarType kind, double value)
{
    m_kind = kind;
    m_float = value;
}

void TVariant::SetDate(TDateTime value)
{
    m_kind = varDate;
    m_float = value;
    m_dateInMilliseconds = false;
}

void TVariant::SetString(std::string_view value)
{
    m_kind = varOleStr;
    // A row's short texts land in the string its column held in the row before.
    if (value.size() <= 64 && value.size() <= m_string.capacity()) {
        // The other setters never touch m_string, so its capacity survives while the variant holds
        // other kinds, and this copy reuses it without a new allocation.
        m_string.resize(value.size());
        CopyBytes(m_string.data(), value.data(), value.size());
        return;
    }
    m_string.assign(value);
}

void TVariant::SetBoolean(bool value)
{
    m_kind = varBoolean;
    // Stored as 0 or 1 in m_integer, which TryNumber reads as 0.0 or 1.0.
    m_integer = value ? 1 : 0;
}

void TVariant::SetDecimal128(const TDecimal128 &value)
{
    m_kind = varDecimal;
    m_decimal = value;
}

void TVariant::SetDocument(std::shared_ptr<IBSONDocument> document)
{
    // Documents and objects share m_object under varUnknown; DocumentValue tells them apart by a
    // cast.
    m_kind = varUnknown;
    m_object = std::move(document);
}

void TVariant::SetObject(std::shared_ptr<IVariantObject> object)
{
    m_kind = varUnknown;
    m_object = std::move(object);
}

void TVariant::SetArray(std::shared_ptr<TVariantArray> array)
{
    // A null array still counts as an array, with varVariant as its element kind.
    m_kind = static_cast<TVarType>(varArray | (array ? array->ElementKind() : varVariant));
    m_array = std::move(array);
}

bool TVariant::IsIntegerKind() const
{
    switch (m_kind) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        return true;
    default:
        return false;
    }
}

bool TVariant::IsFloatKind() const
{
    return m_kind == varSingle || m_kind == varDouble || m_kind == varCurrency;
}

std::shared_ptr<IBSONDocument> TVariant::DocumentValue() const
{
    if (!IsObjectKind())
        return nullptr;
    // A raw document is parsed from its bytes on every call, giving a new document each time. Any
    // other object is cast, giving nullptr when it is not an IBSONDocument.
    if (const TRawBSONDocument *raw = RawDocumentValue())
        return LoadBSONFromBytes(raw->Bytes.Bytes());
    return std::dynamic_pointer_cast<IBSONDocument>(m_object);
}

const TRawBSONDocument *TVariant::RawDocumentValue() const
{
    if (!IsObjectKind())
        return nullptr;
    return m_object ? m_object->AsRawDocument() : nullptr;
}

bool TVariant::TryNumber(double &number) const
{
    if (IsIntegerKind() || m_kind == varBoolean) {
        number = static_cast<double>(m_integer);
        return true;
    }
    if (IsFloatKind()) {
        number = m_float;
        return true;
    }
    if (m_kind == varDate) {
        number = DateValue();
        return true;
    }
    if (m_kind == varDecimal) {
        number = Decimal128ToDouble(m_decimal);
        return true;
    }
    if (m_kind == varOleStr) {
        const auto parsed = TryStrToFloat(m_string);
        // An unparsable string returns false and leaves number untouched. Empty, null, array and
        // object kinds also end in false.
        if (!parsed)
            return false;
        number = *parsed;
        return true;
    }
    return false;
}

bool TVariant::NumberEquals(double number) const
{
    double own = 0;
    // The comparison is exact: a string equals a number only when it parses to exactly that value,
    // and a NaN never matches.
    return TryNumber(own) && own == number;
}

std::string TVariant::AsText() const
{
    char buffer[64];
    if (IsIntegerKind()) {
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(m_integer));
        return buffer;
    }
    switch (m_kind) {
    case varEmpty:
    case varNull:
        return {};
    case varOleStr:
        return m_string;
    case varBoolean:
        return m_integer != 0 ? "True" : "False";
    case varSingle:
    case varDouble:
    case varCurrency:
        // %.15g keeps 15 significant digits, so 0.1 prints as 0.1 and 1e20 as 1e+20.
        std::snprintf(buffer, sizeof buffer, "%.15g", m_float);
        return buffer;
    case varDate:
        return FormatDateTimeIso(DateValue());
    case varDecimal:
        return Decimal128ToText(m_decimal);
    // Arrays, objects and documents have no text and give an empty string.
    default:
        return {};
    }
}

TVariantArray::TVariantArray(TVarType elementKind, std::vector<TArrayBound> bounds)
    : m_elementKind(elementKind), m_bounds(std::move(bounds))
{
    // With no bounds the array is empty. Otherwise the size is the product of the counts, so
    // counts 3 and 4 give 12, and any count of 0 or below empties it.
    size_t total = m_bounds.empty() ? 0 : 1;
    for (const TArrayBound &bound : m_bounds)
        total *= static_cast<size_t>(bound.Count > 0 ? bound.Count : 0);
    if (m_elementKind == varByte)
        m_bytes.resize(total);
    else
        m_items.resize(total);
}

std::shared_ptr<TVariantArray> TVariantArray::Create(TVarType elementKind, int count)
{
    return std::make_shared<TVariantArray>(elementKind,
                                           std::vector<TArrayBound>{TArrayBound{0, count}});
}

TVariant TVariantArray::Element(size_t index) const
{
    // The index must be below the element count; nothing checks it. A byte converts through
    // unsigned char, so 0xFF comes back as 255 rather than -1.
    if (m_elementKind == varByte)
        return TVariant::FromInteger(varByte, static_cast<unsigned char>(m_bytes[index]));
    return m_items[index];
}
