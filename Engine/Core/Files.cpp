#include "Engine/Core/Files.h"

#include "Engine/Core/Error.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine {

namespace fs = std::filesystem;

namespace {
std::function<void(const std::string&)> g_beforeReplace;
std::function<Task<void>()> g_flusher;
std::uint64_t g_changes = 0;

std::string SysError(const std::string& what, const std::string& path) {
    return what + ": " + path + " (" + std::strerror(errno) + ")";
}
} // namespace

std::string Files::ReadAllText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw IoError(SysError("can't read file", path));
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad())
        throw IoError(SysError("can't read file", path));
    return ss.str();
}

namespace {
// A process killed between writing its temporary file and the rename leaves the file behind; the next
// write of the same file sweeps those of processes that are gone.
void RemoveLeftoverTemporaries(const fs::path& target, const std::string& prefix) {
    std::error_code error;
    for (const auto& entry :
         fs::directory_iterator(target.parent_path().empty() ? "." : target.parent_path(), error)) {
        std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix))
            continue;
        char* end = nullptr;
        long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
        if (pid > 0 && *end == '\0' && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 &&
            errno == ESRCH)
            fs::remove(entry.path(), error);
    }
}

void WriteReplacing(const std::string& path, const std::string& text, bool ownerOnly) {
    fs::path target(path);
    const std::string prefix = "." + target.filename().string() + ".tmp-";
    std::string temp = (target.parent_path() / (prefix + std::to_string(::getpid()))).string();
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, ownerOnly ? 0600 : 0644);
    // A leftover temporary file would keep its old, wider mode through O_CREAT.
    if (fd < 0 || (ownerOnly && ::fchmod(fd, 0600) != 0)) {
        auto message = SysError("can't write file", path);
        if (fd >= 0)
            ::close(fd);
        throw IoError(message);
    }
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            auto message = SysError("can't write file", path);
            ::close(fd);
            ::unlink(temp.c_str());
            throw IoError(message);
        }
        written += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        auto message = SysError("can't write file", path);
        ::unlink(temp.c_str());
        throw IoError(message);
    }
    if (g_beforeReplace) {
        try {
            g_beforeReplace(temp);
        } catch (...) {
            ::unlink(temp.c_str());
            throw;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        auto message = SysError("can't replace file", path);
        ::unlink(temp.c_str());
        throw IoError(message);
    }
    RemoveLeftoverTemporaries(target, prefix);
    // Make the rename itself durable.
    int dir = ::open(target.parent_path().empty() ? "." : target.parent_path().c_str(), O_RDONLY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}
} // namespace

void Files::WriteAllText(const std::string& path, const std::string& text) {
    WriteReplacing(path, text, false);
    ++g_changes;
}

void Files::WriteAllTextOwnerOnly(const std::string& path, const std::string& text) {
    WriteReplacing(path, text, true);
    ++g_changes;
}

bool Files::Exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool Files::DirectoryExists(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

void Files::CreateDirectory(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec && !fs::is_directory(path))
        throw IoError("can't create folder: " + path + " (" + ec.message() + ")");
    ++g_changes;
}

void Files::DeleteDirectory(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec)
        throw IoError("can't delete folder: " + path + " (" + ec.message() + ")");
    ++g_changes;
}

void Files::Delete(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    if (ec)
        throw IoError("can't delete file: " + path + " (" + ec.message() + ")");
    ++g_changes;
}

Task<void> Files::WhenFlushed() {
    if (!g_flusher)
        return Task<void>::CompletedTask();
    return g_flusher();
}

std::uint64_t Files::ChangeCount() {
    return g_changes;
}

void Files::SetFlusher(std::function<Task<void>()> flusher) {
    g_flusher = std::move(flusher);
}

std::string Files::MoveAside(const std::string& path) {
    // The wall clock, not the game's: the name says when the damage was found on this disk.
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    const std::string base = path + ".damaged-" + stamp;
    std::string aside = base;
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec); ++n)
        aside = base + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec)
        throw IoError("can't move aside: " + path + " (" + ec.message() + ")");
    return aside;
}

void Files::SetBeforeReplaceHook(std::function<void(const std::string&)> hook) {
    g_beforeReplace = std::move(hook);
}

} // namespace Engine
