#pragma once
// The USB layer's two exception families. Thrown by value, caught by
// reference to their base.
#include <string>

// Transport failures: a device that cannot be opened.
class Exception {
public:
    virtual const char* message() const = 0;

protected:
    ~Exception() = default;
};

class USBException : public Exception {
public:
    explicit USBException(const char* text) : text(text) {}
    const char* message() const override { return text; }

private:
    const char* text;
};

namespace CommonDef {
class Excpetion {
public:
    virtual ~Excpetion() = default;
    virtual const char* message() const = 0;
};
} // namespace CommonDef

class CommonException : public CommonDef::Excpetion {
public:
    explicit CommonException(const char* text) : text(text) {}
    const char* message() const override { return text; }

private:
    const char* text;
};

class MutexException : public CommonDef::Excpetion {
public:
    explicit MutexException(const std::string& detail) : text("Error from GlobalMutex::" + detail) {}
    const char* message() const override { return text.c_str(); }

private:
    std::string text;
};
