/*
 * Sends log lines to stderr and to registered sinks. The free functions in Log pick the logger
 * through Logger::Current, which reads a per-thread pointer set by Logger::Scope and falls back to
 * one shared default. LogCapture is itself a sink: it registers on construction, stores entries
 * and undoes its changes on destruction.
 */
#include "platform/core/Log.h"

#include <cstdio>

#include "platform/core/Exception.h"

namespace hs {

namespace {
// Not owned. Being thread-local, a Scope on one thread leaves the others on their own logger.
thread_local Logger* currentLogger = nullptr;
}

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "Info";
        case LogLevel::Warning: return "Warning";
        case LogLevel::Error: return "Error";
        case LogLevel::Exception: return "Exception";
    }
    return "?";
}

Logger::Logger(std::string prefix) : prefix_(std::move(prefix)) {}

void Logger::Write(LogLevel level, std::string message, bool force) {
    if (!enabled && !force) return;
    LogEntry entry{level, std::move(message)};
    if (echoToStderr_) {
        // The prefix appears only here; sinks receive the bare level and message.
        std::fprintf(stderr, "%s%s[%s] %s\n", prefix_.c_str(), prefix_.empty() ? "" : " ", LogLevelName(level),
                     entry.message.c_str());
    }
    // A sink may remove itself; iterate over a copy of the ids.
    auto sinks = sinks_;
    // Because of the copy, a sink removed during this loop still gets the current line, and one
    // added gets only later lines.
    for (auto& [id, sink] : sinks) sink(entry);
}

int Logger::AddSink(Sink sink) {
    // Ids count up and are not reused, so a stale id cannot remove a newer sink.
    int id = nextSinkId_++;
    sinks_.emplace_back(id, std::move(sink));
    return id;
}

void Logger::RemoveSink(int id) {
    std::erase_if(sinks_, [id](const auto& s) { return s.first == id; });
}

Logger& Logger::Default() {
    static Logger logger;
    return logger;
}

Logger& Logger::Current() { return currentLogger ? *currentLogger : Default(); }

// Scopes nest by remembering the previous pointer, so they must end in reverse order, and the
// logger must outlive its Scope.
Logger::Scope::Scope(Logger& logger) : previous_(currentLogger) { currentLogger = &logger; }
Logger::Scope::~Scope() { currentLogger = previous_; }

namespace Log {
void Info(std::string message) { Logger::Current().Write(LogLevel::Info, std::move(message)); }
void Warning(std::string message) { Logger::Current().Write(LogLevel::Warning, std::move(message)); }
void Error(std::string message) { Logger::Current().Write(LogLevel::Error, std::move(message)); }
void Exception(const std::exception_ptr& error, std::string_view context) {
    std::string text;
    if (!context.empty()) {
        text.append(context);
        text.append(": ");
    }
    text += ExceptionTypeName(error) + ": " + ExceptionMessage(error);
    Logger::Current().Write(LogLevel::Exception, std::move(text));
}
void Forced(LogLevel level, std::string message) { Logger::Current().Write(level, std::move(message), true); }
}  // namespace Log

LogCapture::LogCapture(Logger& logger) : logger_(logger), previousEcho_(logger.echoToStderr_) {
    logger_.echoToStderr_ = false;
    // The sink holds this object's address, which is why the destructor has to remove it.
    sinkId_ = logger_.AddSink([this](const LogEntry& e) { entries_.push_back(e); });
}

LogCapture::~LogCapture() {
    logger_.RemoveSink(sinkId_);
    logger_.echoToStderr_ = previousEcho_;
}

std::vector<std::string> LogCapture::Messages(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& e : entries_)
        if (e.level == level) out.push_back(e.message);
    return out;
}

int LogCapture::Count(LogLevel level, std::string_view text) const {
    int n = 0;
    // An empty text is found in every message, so the default argument counts all entries at the
    // level.
    for (const auto& e : entries_)
        if (e.level == level && e.message.find(text) != std::string::npos) ++n;
    return n;
}

bool LogCapture::Contains(std::string_view text) const {
    for (const auto& e : entries_)
        if (e.message.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace hs
