#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hs {

enum class LogLevel { Info, Warning, Error, Exception };

const char* LogLevelName(LogLevel level);

struct LogEntry {
    LogLevel level;
    std::string message;
};

// One logger per running copy of the app (each World has its own). The
// app-wide switch `enabled` silences every ordinary line; a forced line is
// written regardless.
class Logger {
public:
    using Sink = std::function<void(const LogEntry&)>;

    explicit Logger(std::string prefix = {});

    bool enabled = true;
    const std::string& Prefix() const { return prefix_; }

    void Write(LogLevel level, std::string message, bool force = false);

    int AddSink(Sink sink);
    void RemoveSink(int id);

    // The logger of the World whose frame runs on this thread, else the
    // process default (which prints to stderr).
    static Logger& Current();
    static Logger& Default();

    class Scope {
    public:
        explicit Scope(Logger& logger);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Logger* previous_;
    };

private:
    std::string prefix_;
    std::vector<std::pair<int, Sink>> sinks_;
    int nextSinkId_ = 1;
    bool echoToStderr_ = true;
    friend class LogCapture;
};

namespace Log {
void Info(std::string message);
void Warning(std::string message);
void Error(std::string message);
// Logs an exception's type and message at the exception level.
void Exception(const std::exception_ptr& error, std::string_view context = {});
// Written even while the logger is switched off.
void Forced(LogLevel level, std::string message);
}  // namespace Log

// Records what a logger writes (tests). While a capture is attached the
// logger stops echoing to stderr, so expected errors do not clutter output.
class LogCapture {
public:
    explicit LogCapture(Logger& logger = Logger::Current());
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return entries_; }
    std::vector<std::string> Messages(LogLevel level) const;
    // Number of entries at `level` whose message contains `text`.
    int Count(LogLevel level, std::string_view text = {}) const;
    bool Contains(std::string_view text) const;
    void Clear() { entries_.clear(); }

private:
    Logger& logger_;
    int sinkId_;
    bool previousEcho_;
    std::vector<LogEntry> entries_;
};

}  // namespace hs
