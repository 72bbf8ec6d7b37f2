#pragma once

#include "UDateUtils.h"
#include "UDecimal128.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Value kinds of document values: the OLE Automation variant codes, so that kinds written in
// logs, errors and stored files keep their numbers.
using TVarType = uint16_t;
constexpr TVarType varEmpty = 0x0000;
constexpr TVarType varNull = 0x0001;
constexpr TVarType varSmallint = 0x0002;
constexpr TVarType varInteger = 0x0003;
constexpr TVarType varSingle = 0x0004;
constexpr TVarType varDouble = 0x0005;
constexpr TVarType varCurrency = 0x0006;
constexpr TVarType varDate = 0x0007;
constexpr TVarType varOleStr = 0x0008;
constexpr TVarType varDispatch = 0x0009;
constexpr TVarType varError = 0x000A;
constexpr TVarType varBoolean = 0x000B;
constexpr TVarType varVariant = 0x000C;
constexpr TVarType varUnknown = 0x000D;
// The automation kind of exact decimals; here it holds a decimal128 (BSON type 0x13).
constexpr TVarType varDecimal = 0x000E;
constexpr TVarType varShortInt = 0x0010;
constexpr TVarType varByte = 0x0011;
constexpr TVarType varWord = 0x0012;
constexpr TVarType varLongWord = 0x0013;
constexpr TVarType varInt64 = 0x0014;
constexpr TVarType varTypeMask = 0x0FFF;
constexpr TVarType varArray = 0x2000;
constexpr TVarType varByRef = 0x4000;

// Anything a variant can refer to as an object. A BSON document is one; other objects can be
// stored but not saved.
class TRawBSONDocument;
class TBsonBytesReference;

class IVariantObject
{
public:
    virtual ~IVariantObject() = default;
    // The object as encoded document bytes, asked once or twice per row: cheaper than a
    // dynamic_cast.
    virtual const TRawBSONDocument *AsRawDocument() const { return nullptr; }
    // The object as binary data or a string that lies elsewhere, likewise.
    virtual const TBsonBytesReference *AsBytesReference() const { return nullptr; }
};

class IBSONDocument;
class TVariantArray;

// A tagged value. Text is UTF-8. Setting a value keeps the memory of the text held before,
// so a value slot that is refilled row after row stops allocating once it is large enough.
class TVariant
{
public:
    TVariant() = default;

    static TVariant Null();
    static TVariant FromInt32(int32_t value);
    static TVariant FromInt64(int64_t value);
    // An integer of one of the kinds varSmallint, varInteger, varShortInt, varByte, varWord,
    // varLongWord or varInt64.
    static TVariant FromInteger(TVarType kind, int64_t value);
    static TVariant FromDouble(double value);
    // A floating-point value of the kind varSingle, varDouble or varCurrency.
    static TVariant FromFloat(TVarType kind, double value);
    static TVariant FromDate(TDateTime value);
    static TVariant FromString(std::string_view value);
    static TVariant FromBoolean(bool value);
    static TVariant FromDecimal128(const TDecimal128 &value);
    static TVariant FromDocument(std::shared_ptr<IBSONDocument> document);
    static TVariant FromObject(std::shared_ptr<IVariantObject> object);
    static TVariant FromArray(std::shared_ptr<TVariantArray> array);
    // A one-dimensional array of 8-bit unsigned integers: BSON binary data.
    static TVariant FromBytes(std::string_view bytes);
    // A value that carries only a kind code, for kinds this program never produces itself.
    static TVariant OfKind(TVarType kind);

    void Clear() { m_kind = varEmpty; }
    void SetNull() { m_kind = varNull; }
    void SetInt32(int32_t value) { SetInteger(varInteger, value); }
    void SetInt64(int64_t value) { SetInteger(varInt64, value); }
    void SetInteger(TVarType kind, int64_t value);
    void SetDouble(double value) { SetFloat(varDouble, value); }
    void SetFloat(TVarType kind, double value);
    void SetDate(TDateTime value);
    // A date given as its BSON value, milliseconds since 1970-01-01 00:00 UTC: saved as given,
    // without the rounding of a date-time.
    void SetDateMilliseconds(int64_t milliseconds)
    {
        m_kind = varDate;
        m_integer = milliseconds;
        m_dateInMilliseconds = true;
    }
    void SetString(std::string_view value);
    void SetBoolean(bool value);
    void SetDecimal128(const TDecimal128 &value);
    void SetDocument(std::shared_ptr<IBSONDocument> document);
    void SetObject(std::shared_ptr<IVariantObject> object);
    void SetArray(std::shared_ptr<TVariantArray> array);

    TVarType Kind() const { return m_kind; }
    bool IsEmpty() const { return m_kind == varEmpty; }
    bool IsNull() const { return m_kind == varNull; }
    bool IsArray() const { return (m_kind & varArray) != 0; }
    bool IsString() const { return m_kind == varOleStr; }
    bool IsIntegerKind() const;
    bool IsFloatKind() const;
    bool IsObjectKind() const { return m_kind == varDispatch || m_kind == varUnknown; }

    int64_t IntegerValue() const { return m_integer; }
    double FloatValue() const { return m_float; }
    TDateTime DateValue() const
    {
        return m_dateInMilliseconds ? UnixMillisecondsToDateTime(m_integer) : m_float;
    }
    // True for a date set by SetDateMilliseconds, whose DateMilliseconds are the BSON value.
    bool HasDateMilliseconds() const { return m_kind == varDate && m_dateInMilliseconds; }
    int64_t DateMilliseconds() const { return m_integer; }
    bool BooleanValue() const { return m_integer != 0; }
    const TDecimal128 &Decimal128Value() const { return m_decimal; }
    const std::string &StringValue() const { return m_string; }
    const std::shared_ptr<IVariantObject> &ObjectValue() const { return m_object; }
    // The embedded document, or nothing when the value is no object or another object. An
    // encoded document (RawDocumentValue) is decoded into a copy.
    std::shared_ptr<IBSONDocument> DocumentValue() const;
    // The embedded document kept as its encoded bytes, or nothing.
    const TRawBSONDocument *RawDocumentValue() const;
    const std::shared_ptr<TVariantArray> &ArrayValue() const { return m_array; }

    // The value as a number: integers, floats, decimals (the nearest double), dates, booleans
    // (true is 1) and numeric text.
    // False when the value has no numeric reading.
    bool TryNumber(double &number) const;
    // True when the value reads as the number given (1 and 1.0 both equal 1).
    bool NumberEquals(double number) const;
    // The value as text: strings as they are, Null and Empty as "", numbers in decimal with
    // "." as separator (decimals with every digit), booleans as "True"/"False", dates as
    // "yyyy-mm-dd hh:nn:ss".
    std::string AsText() const;

private:
    TVarType m_kind = varEmpty;
    // A date held as its milliseconds in m_integer rather than as a date-time in m_float.
    bool m_dateInMilliseconds = false;
    int64_t m_integer = 0;
    double m_float = 0;
    TDecimal128 m_decimal;
    std::string m_string;
    std::shared_ptr<IVariantObject> m_object;
    std::shared_ptr<TVariantArray> m_array;
};

struct TArrayBound
{
    int LowBound = 0;
    int Count = 0;
};

// A variant array. Elements of every kind but varByte are variants of that kind (or of any
// kind for varVariant); bytes are kept as raw bytes, since a binary value can be large.
// Multi-dimensional arrays store their elements with the last index running fastest.
class TVariantArray
{
public:
    TVariantArray(TVarType elementKind, std::vector<TArrayBound> bounds);
    static std::shared_ptr<TVariantArray> Create(TVarType elementKind, int count);

    TVarType ElementKind() const { return m_elementKind; }
    int DimensionCount() const { return static_cast<int>(m_bounds.size()); }
    int LowBound(int dimension = 0) const { return m_bounds[dimension].LowBound; }
    int HighBound(int dimension = 0) const
    {
        return m_bounds[dimension].LowBound + m_bounds[dimension].Count - 1;
    }
    int Count(int dimension = 0) const { return m_bounds[dimension].Count; }
    bool IsBytes() const { return m_elementKind == varByte; }

    std::vector<TVariant> &Items() { return m_items; }
    const std::vector<TVariant> &Items() const { return m_items; }
    std::string &Bytes() { return m_bytes; }
    // After the bytes were replaced in place: the element count follows them.
    void UpdateByteCount() { m_bounds[0].Count = static_cast<int>(m_bytes.size()); }
    const std::string &Bytes() const { return m_bytes; }

    // The element at zero-based position index of the storage (bytes come as varByte).
    TVariant Element(size_t index) const;

private:
    TVarType m_elementKind;
    std::vector<TArrayBound> m_bounds;
    std::vector<TVariant> m_items;
    std::string m_bytes;
};
