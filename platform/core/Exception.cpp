/*
 * Builds exception messages and reads the type name and message back out of a stored
 * exception_ptr. The readers rethrow the pointer and sort it by catch clause, so clauses must run
 * from the most derived type to the catch-all.
 */
#include "platform/core/Exception.h"

namespace hs {

Exception::Exception(std::string message) : message_(std::move(message)) {}

static std::string WithParam(std::string message, const std::string& paramName) {
    if (!paramName.empty()) message += " (Parameter '" + paramName + "')";
    return message;
}

// The base is initialised before paramName_, so WithParam reads the name by reference before it is
// moved into the member.
ArgumentException::ArgumentException(std::string message, std::string paramName)
    : Exception(WithParam(std::move(message), paramName)), paramName_(std::move(paramName)) {}

// Takes the name first and the message second, the reverse of ArgumentException, so the two are
// swapped on the way down.
ArgumentNullException::ArgumentNullException(std::string paramName, std::string message)
    : ArgumentException(std::move(message), std::move(paramName)) {}

ArgumentOutOfRangeException::ArgumentOutOfRangeException(std::string paramName, std::string message)
    : ArgumentException(std::move(message), std::move(paramName)) {}

std::string ExceptionTypeName(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        // A virtual call on the caught reference, so a subclass reports its own name.
        return e.TypeName();
    } catch (const std::exception&) {
        return "std::exception";
    } catch (...) {
        return "unknown";
    }
}

std::string ExceptionMessage(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace hs
