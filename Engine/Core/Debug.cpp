/*
 * Turns each log call into one escaped line and hands it to the registered sinks in the order they
 * were added. The sink list is shared by the whole process and guarded by one mutex, which stays
 * locked while the sinks write. Error objects are first rendered to text by DescribeError. The
 * capturing sink has a second mutex of its own, because its readers call it directly and not
 * through Debug.
 */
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
// Escaping runs before the lock is taken, to keep the locked part short. The lock keeps lines from
// different threads whole and in the same order in every sink. It isn't recursive, so a sink's
// Write must not log or change the sink list.
void Write(LogLevel level, std::string_view raw) {
    const std::string text = Debug::Escape(raw);
    std::lock_guard lock(SinkMutex());
    for (auto& s : Sinks())
        s->Write(level, text);
}

// Length of the well-formed UTF-8 sequence at text[i] (overlong forms, surrogates and code points
// above U+10FFFF are not), or 0.
size_t Utf8SequenceAt(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    // Only the second byte's range depends on the lead byte. After E0 it starts at A0, which
    // rejects overlong forms; after ED it ends at 9F, so ED A0 80 (the surrogate U+D800) fails;
    // after F4 it ends at 8F, so F4 90 80 80 (U+110000) fails.
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        // Continuation bytes (80 to BF), C0 and C1 (overlong only) and F5 upwards can't start a
        // sequence.
        return 0;
    }
    // The length test comes first, so a sequence cut off by the end of the text is never read past
    // it.
    if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    return length;
}
} // namespace

// Backslashes already in the text are not escaped, so the result can't be turned back into the
// original bytes without ambiguity.
std::string Debug::Escape(std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            if (size_t n = Utf8SequenceAt(text, i)) {
                out.append(text.substr(i, n));
                i += n;
                continue;
            }
        } else if ((c >= 0x20 && c != 0x7F) || c == '\n' || c == '\t') {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // Only one byte is consumed, so decoding tries again at the very next one. Byte 1B gives 1
        // and 11 as its halves, written as "\x1B".
        out += "\\x";
        out += Hex[c >> 4];
        out += Hex[c & 0xF];
        ++i;
    }
    return out;
}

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
    // Drops every occurrence, so a sink that was added twice is gone after one call.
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
    // Flushed after each line, so lines already written aren't lost in the stdio buffer if the
    // process dies.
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
    // _taken is the number of entries already handed out: with 5 entries and _taken at 3, this
    // returns the last 2 and moves _taken to 5.
    std::vector<LogEntry> out(_entries.begin() + static_cast<std::ptrdiff_t>(_taken), _entries.end());
    _taken = _entries.size();
    return out;
}

// Takes no lock itself: Count locks the same non-recursive mutex.
bool CaptureLogSink::Contains(std::string_view text) const {
    return Count(text) > 0;
}

// Counts entries whose whole text equals the argument; a partial match doesn't count.
size_t CaptureLogSink::Count(std::string_view text) const {
    std::lock_guard lock(_mutex);
    return static_cast<size_t>(
        std::count_if(_entries.begin(), _entries.end(), [&](const LogEntry& e) { return e.Text == text; }));
}

void CaptureLogSink::Clear() {
    std::lock_guard lock(_mutex);
    _entries.clear();
    // Must be reset with the entries, or TakeNew would start beyond the end of the list.
    _taken = 0;
}

} // namespace Engine
