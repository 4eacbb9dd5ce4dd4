#include "Engine/Core/Debug.h"

#include "Engine/Core/Error.h"

#include <algorithm>
#include <cstdio>

namespace Engine {

namespace {
std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::shared_ptr<LogSink>>& Sinks() {
    static std::vector<std::shared_ptr<LogSink>> sinks;
    return sinks;
}
void Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(SinkMutex());
    for (auto& s : Sinks())
        s->Write(level, text);
}
} // namespace

void Debug::Log(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Debug::LogError(std::string_view text) {
    Write(LogLevel::Error, text);
}
void Debug::LogError(const std::exception& error) {
    Write(LogLevel::Error, DescribeError(error));
}
void Debug::LogError(const std::exception_ptr& error) {
    Write(LogLevel::Error, DescribeError(error));
}

void Debug::AddSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(SinkMutex());
    Sinks().push_back(std::move(sink));
}

void Debug::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    std::lock_guard lock(SinkMutex());
    auto& s = Sinks();
    s.erase(std::remove(s.begin(), s.end(), sink), s.end());
}

void Debug::ClearSinks() {
    std::lock_guard lock(SinkMutex());
    Sinks().clear();
}

void ConsoleLogSink::Write(LogLevel, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), _stream);
    std::fputc('\n', _stream);
    std::fflush(_stream);
}

FileLogSink::FileLogSink(const std::string& path) : _file(std::fopen(path.c_str(), "a")) {
    if (!_file)
        throw IoError("can't open log file: " + path);
}

FileLogSink::~FileLogSink() {
    if (_file)
        std::fclose(_file);
}

void FileLogSink::Write(LogLevel level, std::string_view text) {
    std::fputs(level == LogLevel::Error ? "[E] " : "[I] ", _file);
    std::fwrite(text.data(), 1, text.size(), _file);
    std::fputc('\n', _file);
    std::fflush(_file);
}

void CaptureLogSink::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(_mutex);
    _entries.push_back({level, std::string(text)});
}

std::vector<LogEntry> CaptureLogSink::Entries() const {
    std::lock_guard lock(_mutex);
    return _entries;
}

std::vector<std::string> CaptureLogSink::Lines() const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> out;
    for (auto& e : _entries)
        out.push_back(e.Text);
    return out;
}

std::vector<std::string> CaptureLogSink::Lines(LogLevel level) const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> out;
    for (auto& e : _entries)
        if (e.Level == level)
            out.push_back(e.Text);
    return out;
}

std::vector<LogEntry> CaptureLogSink::TakeNew() {
    std::lock_guard lock(_mutex);
    std::vector<LogEntry> out(_entries.begin() + static_cast<std::ptrdiff_t>(_taken), _entries.end());
    _taken = _entries.size();
    return out;
}

bool CaptureLogSink::Contains(std::string_view text) const {
    return Count(text) > 0;
}

size_t CaptureLogSink::Count(std::string_view text) const {
    std::lock_guard lock(_mutex);
    return static_cast<size_t>(
        std::count_if(_entries.begin(), _entries.end(), [&](const LogEntry& e) { return e.Text == text; }));
}

void CaptureLogSink::Clear() {
    std::lock_guard lock(_mutex);
    _entries.clear();
    _taken = 0;
}

} // namespace Engine
