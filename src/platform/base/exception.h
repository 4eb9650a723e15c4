#pragma once
// Exceptions of the run-time layer. Messages are Windows-1252 text.
#include <stdexcept>
#include <string>

namespace plat {

// Every failure the system raises on purpose; what() and Message() give the text.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A text that does not convert to a number or a date.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// An index outside a list.
class EListError : public Exception {
public:
    using Exception::Exception;
};

// An operation called on a class that does not implement it.
class EAbstractError : public Exception {
public:
    EAbstractError() : Exception("Abstract Error") {}
    using Exception::Exception;
};

} // namespace plat
