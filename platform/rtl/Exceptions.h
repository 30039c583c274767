#pragma once
#include <stdexcept>
#include <string>

namespace rtl {

// Base of every failure the layers raise; the message is what the log shows.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// Ends an operation silently: handlers that catch failures skip reporting it.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
    explicit EAbort(const std::string& message) : Exception(message) {}
};

class EConvertError : public Exception { using Exception::Exception; };
class EListError : public Exception { using Exception::Exception; };
class EFileError : public Exception { using Exception::Exception; };
class EResNotFound : public Exception { using Exception::Exception; };
class EReadError : public Exception { using Exception::Exception; };  // stored layouts

}  // namespace rtl
