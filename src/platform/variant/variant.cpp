/*
 * Converts the stored value to the type a caller asks for, and orders two values. Each conversion
 * switches on type_ and reads the one field that type fills: b_, i_ (Integer and Int64), d_
 * (Double and DateTime) or s_. What cannot convert leaves through CastError or OverflowError, both
 * as EConvertError. Compare builds on these conversions, so a change in one of them can also move
 * the ordering and the header's equality.
 */
#include "platform/variant/variant.h"

#include <cmath>
#include <limits>

#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "platform/text/text.h"

namespace plat {

namespace {

const char* TypeName(VarType t) {
    switch (t) {
    case VarType::Null: return "Null";
    case VarType::Boolean: return "Boolean";
    case VarType::Integer: return "Integer";
    case VarType::Int64: return "Int64";
    case VarType::Double: return "Double";
    case VarType::String: return "String";
    case VarType::DateTime: return "Date";
    }
    return "Unknown";
}

[[noreturn]] void CastError(VarType from, VarType to) {
    throw EConvertError(std::string("Could not convert variant of type (") + TypeName(from) +
                        ") into type (" + TypeName(to) + ")");
}

[[noreturn]] void OverflowError(VarType from, VarType to) {
    throw EConvertError(std::string("Overflow while converting variant of type (") + TypeName(from) +
                        ") into type (" + TypeName(to) + ")");
}

// A text as a number: integer text, then real text, then "True"/"False" (True is -1, as the
// original's variants have it).
bool TextToNumber(const std::string& s, double& value) {
    std::int64_t i = 0;
    if (TryStrToInt64(s, i)) {
        value = static_cast<double>(i);
        return true;
    }
    if (TryStrToFloat(s, value))
        return true;
    std::string t = Trim(s);
    if (SameText(t, "True")) {
        value = -1;
        return true;
    }
    if (SameText(t, "False")) {
        value = 0;
        return true;
    }
    return false;
}

std::int64_t RoundChecked(double v, VarType from, VarType to, double lo, double hi) {
    // This test comes before Round so that NaN, infinities and far-off values never reach it. The
    // half-unit margin lets through values that may still round into range, and the second test
    // settles them. For int, 2147483647.4 rounds to 2147483647 and passes, while 2147483647.5 gets
    // by here, rounds to 2147483648 and is refused below.
    if (!std::isfinite(v) || v < lo - 0.5 || v > hi + 0.5)
        OverflowError(from, to);
    std::int64_t r = Round(v);
    if (static_cast<double>(r) < lo || static_cast<double>(r) > hi)
        OverflowError(from, to);
    return r;
}

bool IsNumber(VarType t) {
    return t == VarType::Boolean || t == VarType::Integer || t == VarType::Int64 ||
           t == VarType::Double || t == VarType::DateTime;
}

} // namespace

bool Variant::AsBoolean() const {
    switch (type_) {
    case VarType::Null: return false;
    case VarType::Boolean: return b_;
    case VarType::Integer:
    case VarType::Int64: return i_ != 0;
    case VarType::Double:
    case VarType::DateTime: return d_ != 0;
    case VarType::String: {
        double v = 0;
        if (TextToNumber(s_, v))
            return v != 0;
        CastError(type_, VarType::Boolean);
    }
    }
    return false;
}

std::int64_t Variant::AsInt64() const {
    constexpr double lo = -9223372036854775808.0, hi = 9223372036854775807.0;
    switch (type_) {
    case VarType::Null: return 0;
    case VarType::Boolean: return b_ ? -1 : 0;
    case VarType::Integer:
    case VarType::Int64: return i_;
    case VarType::Double:
    case VarType::DateTime: return RoundChecked(d_, type_, VarType::Int64, lo, hi);
    case VarType::String: {
        std::int64_t i = 0;
        // The integer reading comes first because a double holds 53 significant bits:
        // 9007199254740993 would come back as 9007199254740992. TextToNumber then takes the rest,
        // such as a fraction, which is rounded.
        if (TryStrToInt64(s_, i))
            return i;
        double v = 0;
        if (TextToNumber(s_, v))
            return RoundChecked(v, type_, VarType::Int64, lo, hi);
        CastError(type_, VarType::Int64);
    }
    }
    return 0;
}

int Variant::AsInteger() const {
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    switch (type_) {
    case VarType::Int64:
        if (i_ < std::numeric_limits<int>::min() || i_ > std::numeric_limits<int>::max())
            OverflowError(type_, VarType::Integer);
        return static_cast<int>(i_);
    case VarType::Double:
    case VarType::DateTime:
        return static_cast<int>(RoundChecked(d_, type_, VarType::Integer, lo, hi));
    case VarType::String: {
        double v = 0;
        std::int64_t i = 0;
        if (TryStrToInt64(s_, i)) {
            if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
                OverflowError(type_, VarType::Integer);
            return static_cast<int>(i);
        }
        if (TextToNumber(s_, v))
            return static_cast<int>(RoundChecked(v, type_, VarType::Integer, lo, hi));
        CastError(type_, VarType::Integer);
    }
    // Null, Boolean and Integer end here. They give 0, -1 or 0, or a value that came in as an int,
    // so the cast loses nothing.
    default: return static_cast<int>(AsInt64());
    }
}

double Variant::AsDouble() const {
    switch (type_) {
    case VarType::Null: return 0;
    case VarType::Boolean: return b_ ? -1 : 0;
    case VarType::Integer:
    case VarType::Int64: return static_cast<double>(i_);
    case VarType::Double:
    case VarType::DateTime: return d_;
    case VarType::String: {
        double v = 0;
        if (TextToNumber(s_, v))
            return v;
        CastError(type_, VarType::Double);
    }
    }
    return 0;
}

std::string Variant::AsString() const {
    switch (type_) {
    case VarType::Null: return {};
    case VarType::Boolean: return b_ ? "True" : "False";
    case VarType::Integer:
    case VarType::Int64: return IntToStr(static_cast<long long>(i_));
    case VarType::Double: return FloatToStr(d_);
    case VarType::DateTime: return DateTimeToStr(TDateTime(d_));
    case VarType::String: return s_;
    }
    return {};
}

TDateTime Variant::AsDateTime() const {
    switch (type_) {
    case VarType::Null: return TDateTime();
    case VarType::String: {
        TDateTime dt;
        if (TryStrToDateTime(s_, dt))
            return dt;
        double v = 0;
        // TryStrToFloat and not TextToNumber: a text "True" or "False" raises here, although
        // AsDouble takes it.
        if (TryStrToFloat(s_, v))
            return TDateTime(v);
        CastError(type_, VarType::DateTime);
    }
    default: return TDateTime(AsDouble());
    }
}

int Variant::Compare(const Variant& other) const {
    // Settled before any conversion, since Null converts to 0 and would otherwise equal a real
    // zero.
    if (IsNull() || other.IsNull()) {
        if (IsNull() && other.IsNull())
            return 0;
        return IsNull() ? -1 : 1;
    }
    auto cmp = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
    bool num1 = IsNumber(type_), num2 = IsNumber(other.type_);
    if (num1 && num2) {
        bool int1 = type_ == VarType::Integer || type_ == VarType::Int64 || type_ == VarType::Boolean;
        bool int2 = other.type_ == VarType::Integer || other.type_ == VarType::Int64 ||
                    other.type_ == VarType::Boolean;
        // Two whole numbers are compared in 64 bits; as doubles, 9007199254740993 and
        // 9007199254740992 would come out equal. One Double or DateTime is enough to move both
        // sides to double.
        if (int1 && int2)
            return cmp(AsInt64(), other.AsInt64());
        return cmp(AsDouble(), other.AsDouble());
    }
    // With Null gone, both sides are texts here and are not read as numbers: "01" and "1" differ,
    // although each equals the number 1.
    if (!num1 && !num2)
        return CompareStr(s_, other.s_);
    // A text against a number: by value when the text reads as a number, else as texts.
    const Variant& text = num1 ? other : *this;
    double v = 0;
    if (TryStrToFloat(text.s_, v)) {
        // v stands in for whichever side is the text, and the operands keep their places so that
        // the sign stays that of this against other. The text "10" against 9 gives 1, though byte
        // by byte "10" comes before "9".
        int r = cmp(num1 ? AsDouble() : v, num1 ? v : other.AsDouble());
        return r;
    }
    return CompareStr(AsString(), other.AsString());
}

} // namespace plat
