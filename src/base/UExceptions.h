#pragma once

#include <stdexcept>
#include <string>

// The root of every failure the program raises on purpose. The message is the fixed text the
// user or the log sees, so it is kept exactly as built by the thrower.
class Exception : public std::exception
{
public:
    explicit Exception(std::string message) : m_message(std::move(message)) {}
    const char *what() const noexcept override { return m_message.c_str(); }
    const std::string &Message() const noexcept { return m_message; }

private:
    std::string m_message;
};

// The silent abort: stops what is running without showing or logging a message.
class EAbort : public Exception
{
public:
    EAbort() : Exception("Operation aborted") {}
};

// Number and date text that cannot be converted.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

class EInvalidOperation : public Exception
{
public:
    using Exception::Exception;
};

// A file that cannot be opened, read or written.
class EInOutError : public Exception
{
public:
    using Exception::Exception;
};
