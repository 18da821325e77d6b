#pragma once

#include <exception>
#include <string>

namespace hs {

// Base of every error the game throws. Some game rules classify failures by
// TypeName() and Message(), so both are part of behaviour.
class Exception : public std::exception {
public:
    explicit Exception(std::string message);
    const std::string& Message() const noexcept { return message_; }
    virtual std::string TypeName() const { return "Exception"; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

#define HS_DECLARE_EXCEPTION(Name, Base)                                  \
    class Name : public Base {                                            \
    public:                                                               \
        using Base::Base;                                                 \
        std::string TypeName() const override { return #Name; }           \
    };

HS_DECLARE_EXCEPTION(InvalidOperationException, Exception)
HS_DECLARE_EXCEPTION(ObjectDisposedException, InvalidOperationException)
HS_DECLARE_EXCEPTION(TimeoutException, Exception)
HS_DECLARE_EXCEPTION(OperationCanceledException, Exception)
HS_DECLARE_EXCEPTION(TaskCanceledException, OperationCanceledException)
HS_DECLARE_EXCEPTION(NotSupportedException, Exception)
HS_DECLARE_EXCEPTION(FormatException, Exception)
HS_DECLARE_EXCEPTION(IOException, Exception)

// Argument errors carry the parameter's name; the message reads like
// "Value cannot be null. (Parameter 'name')".
class ArgumentException : public Exception {
public:
    ArgumentException(std::string message, std::string paramName = {});
    const std::string& ParamName() const noexcept { return paramName_; }
    std::string TypeName() const override { return "ArgumentException"; }

private:
    std::string paramName_;
};

class ArgumentNullException : public ArgumentException {
public:
    explicit ArgumentNullException(std::string paramName, std::string message = "Value cannot be null.");
    std::string TypeName() const override { return "ArgumentNullException"; }
};

class ArgumentOutOfRangeException : public ArgumentException {
public:
    explicit ArgumentOutOfRangeException(std::string paramName,
                                         std::string message = "Specified argument was out of the range of valid values.");
    std::string TypeName() const override { return "ArgumentOutOfRangeException"; }
};

// Type name and message of any exception, for logs and classification. A
// foreign std::exception reports "std::exception"-style names.
std::string ExceptionTypeName(const std::exception_ptr& error);
std::string ExceptionMessage(const std::exception_ptr& error);

// Whether `error` holds an E, a subclass included (false for null).
template <typename E>
bool ExceptionIs(const std::exception_ptr& error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace hs
