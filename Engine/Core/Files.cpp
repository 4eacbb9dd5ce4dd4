#include "Engine/Core/Files.h"

#include "Engine/Core/Error.h"
#include "Engine/Core/Scheduler.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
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

namespace {

struct WriteJob {
    std::string Path;
    std::string Text;
    bool OwnerOnly = false;
    std::exception_ptr Failure; // written before Done
    std::atomic<bool> Done{false};
};

// The one thread that writes files for the main thread, started on first use. It finishes its queue
// before the process ends. A forked child starts with an empty queue and writes on the thread that
// asks: a child of a threaded process should start no threads.
class FileWorker {
public:
    static FileWorker& Instance() {
        static FileWorker worker;
        return worker;
    }

    std::shared_ptr<WriteJob> Enqueue(std::string path, std::string text, bool ownerOnly) {
        auto job = std::make_shared<WriteJob>();
        job->Path = std::move(path);
        job->Text = std::move(text);
        job->OwnerOnly = ownerOnly;
        if (_inline) {
            Write(*job);
            return job;
        }
        {
            std::lock_guard lock(_mutex);
            if (!_thread)
                _thread = new std::thread([this] { Run(); });
            _queue.push_back(job);
            ++_pending;
        }
        _wake.notify_all();
        return job;
    }

    // Jobs queued or being written.
    std::size_t Pending() const { return _pending.load(); }

    void WaitUntilWritten(int timeoutMs) {
        if (_pending.load() == 0)
            return; // the headless frame loop asks every frame: no lock while nothing is queued
        std::unique_lock lock(_mutex);
        _progress.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return _queue.empty() && !_busy; });
    }

    ~FileWorker() {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_all();
        if (_thread) {
            _thread->join();
            delete _thread;
        }
    }

private:
    FileWorker() {
        pthread_atfork([] { Instance()._mutex.lock(); }, [] { Instance()._mutex.unlock(); },
                       [] {
                           FileWorker& w = Instance();
                           // The parent's thread does not exist here: its handle is dropped, not joined.
                           w._thread = nullptr;
                           w._inline = true;
                           w._queue.clear();
                           w._busy = false;
                           w._pending = 0;
                           w._mutex.unlock();
                       });
    }

    void Run() {
        std::unique_lock lock(_mutex);
        for (;;) {
            _wake.wait(lock, [&] { return _stopping || !_queue.empty(); });
            if (_queue.empty())
                return; // stopping, and everything written
            std::shared_ptr<WriteJob> job = std::move(_queue.front());
            _queue.pop_front();
            _busy = true;
            lock.unlock();
            Write(*job);
            lock.lock();
            --_pending;
            _busy = false;
            _progress.notify_all();
        }
    }

    static void Write(WriteJob& job) {
        try {
            WriteReplacing(job.Path, job.Text, job.OwnerOnly);
        } catch (...) {
            job.Failure = std::current_exception();
        }
        job.Done.store(true, std::memory_order_release);
    }

    std::mutex _mutex;
    std::condition_variable _wake, _progress;
    std::deque<std::shared_ptr<WriteJob>> _queue;
    std::thread* _thread = nullptr; // a pointer, so a forked child can drop the parent's
    bool _busy = false;
    bool _stopping = false;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    bool _inline = true; // the page has no threads: writes go to its in-memory store at once
#else
    bool _inline = false; // in a forked child
#endif
    std::atomic<std::size_t> _pending{0};
};

} // namespace

void Files::WriteAllText(const std::string& path, const std::string& text) {
    WriteReplacing(path, text, false);
    ++g_changes;
}

namespace {
Task<void> WriteOnWorker(std::string path, std::string text, bool ownerOnly) {
    std::shared_ptr<WriteJob> job =
        FileWorker::Instance().Enqueue(std::move(path), std::move(text), ownerOnly);
    // Completes in a later frame, on the main thread, also where the write was made at once (the page,
    // a forked child): callers see one order of events everywhere.
    do {
        co_await NextFrame();
    } while (!job->Done.load(std::memory_order_acquire));
    if (job->Failure)
        std::rethrow_exception(job->Failure);
    ++g_changes;
}
} // namespace

Task<void> Files::WriteAllTextAsync(std::string path, std::string text) {
    return WriteOnWorker(std::move(path), std::move(text), false);
}

Task<void> Files::WriteAllTextOwnerOnlyAsync(std::string path, std::string text) {
    return WriteOnWorker(std::move(path), std::move(text), true);
}

std::size_t Files::PendingWrites() {
    return FileWorker::Instance().Pending();
}

void Files::WaitForWrites(int timeoutMs) {
    FileWorker::Instance().WaitUntilWritten(timeoutMs);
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

std::vector<std::string> Files::FileNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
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
