#pragma once
// The debug log: information and error lines, written to every registered sink exactly as given
// (rich-text colour tags such as "<color=green>" are part of the text), except that control characters
// other than newline and tab, and bytes that are not UTF-8, are written as "\xNN": a line that
// repeats a damaged file's bytes stays valid UTF-8 text. Safe to call from any thread.
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info, Error };

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view text) = 0;
};

class Debug {
public:
    static void Log(std::string_view text);
    static void LogError(std::string_view text);
    // Writes the error's full description (type, message, inner errors) as one error entry.
    static void LogError(const std::exception& error);
    static void LogError(const std::exception_ptr& error);

    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    static void ClearSinks();

    // text as the sinks receive it: valid UTF-8, no control characters but newline and tab.
    static std::string Escape(std::string_view text);
};

// Every line on one console stream (standard output unless told), errors too, so one stream holds
// the whole story in order.
class ConsoleLogSink : public LogSink {
public:
    explicit ConsoleLogSink(std::FILE* stream = stdout) : _stream(stream) {}
    void Write(LogLevel level, std::string_view text) override;

private:
    std::FILE* _stream;
};

// Appends lines to a file, "[I] " or "[E] " in front.
class FileLogSink : public LogSink {
public:
    explicit FileLogSink(const std::string& path);
    ~FileLogSink() override;
    void Write(LogLevel level, std::string_view text) override;

private:
    std::FILE* _file = nullptr;
};

struct LogEntry {
    LogLevel Level;
    std::string Text;
};

// Keeps every entry in memory; tests and the automation driver read it.
class CaptureLogSink : public LogSink {
public:
    void Write(LogLevel level, std::string_view text) override;
    std::vector<LogEntry> Entries() const;
    std::vector<std::string> Lines() const; // texts only, both levels
    std::vector<std::string> Lines(LogLevel level) const;
    // Entries since the last call of TakeNew.
    std::vector<LogEntry> TakeNew();
    bool Contains(std::string_view text) const;
    size_t Count(std::string_view text) const;
    void Clear();

private:
    mutable std::mutex _mutex;
    std::vector<LogEntry> _entries;
    size_t _taken = 0;
};

} // namespace Engine
