#pragma once
// A value of any of the simple types the original's variants carried, with its conversions.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/datetime/datetime.h"

namespace plat {

enum class VarType { Null, Boolean, Integer, Int64, Double, String, DateTime };

class Variant {
public:
    Variant() = default;  // null
    Variant(bool v) : type_(VarType::Boolean), b_(v) {}
    Variant(char v) : type_(VarType::String), s_(1, v) {}  // a character is a one-letter text
    Variant(int v) : type_(VarType::Integer), i_(v) {}
    Variant(long v) : type_(VarType::Int64), i_(v) {}
    Variant(long long v) : type_(VarType::Int64), i_(v) {}
    Variant(unsigned v) : type_(VarType::Int64), i_(v) {}
    Variant(unsigned long v) : type_(VarType::Int64), i_(static_cast<std::int64_t>(v)) {}
    Variant(unsigned long long v) : type_(VarType::Int64), i_(static_cast<std::int64_t>(v)) {}
    Variant(float v) : type_(VarType::Double), d_(v) {}
    Variant(double v) : type_(VarType::Double), d_(v) {}
    Variant(const char* v) : type_(VarType::String), s_(v ? v : "") {}
    Variant(char* v) : Variant(static_cast<const char*>(v)) {}
    // Any other pointer would silently become a Boolean.
    template <class T>
    Variant(T*) = delete;
    Variant(std::string v) : type_(VarType::String), s_(std::move(v)) {}
    Variant(std::string_view v) : type_(VarType::String), s_(v) {}
    Variant(TDateTime v) : type_(VarType::DateTime), d_(v.value) {}

    static Variant Null() { return Variant(); }

    bool IsNull() const { return type_ == VarType::Null; }
    VarType Type() const { return type_; }

    // Conversions raise EConvertError when a text or a value does not convert.
    // Null reads as false, 0, "" and the date 0.
    bool AsBoolean() const;
    int AsInteger() const;
    std::int64_t AsInt64() const;
    double AsDouble() const;
    // A double as FloatToStr; a date-time "dd/mm/yyyy" plus " hh:nn:ss" when it has a time;
    // a Boolean "True"/"False".
    std::string AsString() const;
    TDateTime AsDateTime() const;

    // <0, 0, >0. Null is less than anything else; numbers, dates and Booleans by value;
    // texts byte by byte; a text against a number as numbers when the text converts.
    int Compare(const Variant& other) const;

    friend bool operator==(const Variant& a, const Variant& b) { return a.Compare(b) == 0; }

private:
    VarType type_ = VarType::Null;
    bool b_ = false;
    std::int64_t i_ = 0;
    double d_ = 0;
    std::string s_;
};

inline bool VarIsNull(const Variant& v) { return v.IsNull(); }
inline std::string VarToStr(const Variant& v) { return v.AsString(); }

} // namespace plat

using Variant = plat::Variant;
