/*
 * Reads whole files, replaces files in one step and narrows their permissions to the owner. A
 * replacement is written in full under a random name next to the target, flushed, and then renamed
 * over it, so a reader sees the old text or the new one. Failures come out as exceptions with the
 * path in the message, and a failed write removes its temporary file.
 */
#include "Server/Store/DataFile.h"

#include "Server/Crypto/Crypto.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace Server {

std::optional<std::string> DataFile::Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (!std::filesystem::exists(path)) {
            return std::nullopt;
        }
        throw std::runtime_error("cannot read " + path.string());
    }
    std::ostringstream text;
    // An empty file gives an empty string, which a caller can tell from the nullopt of an absent
    // one.
    text << in.rdbuf();
    return text.str();
}

void DataFile::WriteAtomically(const std::filesystem::path& path, std::string_view text, bool privateFile) {
    std::filesystem::path temporary = path;
    temporary += ".tmp-" + Crypto::RandomToken(6);
    // O_EXCL refuses a name that already exists, and passing the mode at creation means a private
    // file is not readable by others even while it is being written.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, privateFile ? 0600 : 0644);
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot create " + temporary.string());
    }
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // The error number is saved first because close and unlink may overwrite it.
            int error = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            throw std::system_error(error, std::generic_category(), "cannot write " + temporary.string());
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        throw std::system_error(error, std::generic_category(), "cannot flush " + temporary.string());
    }
    std::error_code renameError;
    std::filesystem::rename(temporary, path, renameError);
    if (renameError) {
        ::unlink(temporary.c_str());
        throw std::system_error(renameError, "cannot replace " + path.string());
    }
}

void DataFile::CreatePrivate(const std::filesystem::path& path) {
    // Without O_EXCL and O_TRUNC an existing file keeps its content and its mode; narrowing the
    // mode is left to RestrictToOwner.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot create " + path.string());
    }
    ::close(fd);
}

void DataFile::RestrictToOwner(const std::filesystem::path& path) {
    std::error_code error;
    auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) {
        return;
    }
    // A directory needs the execute bit to be entered, which a data file does without.
    auto wanted = std::filesystem::is_directory(status)
                      ? std::filesystem::perms::owner_all
                      : std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    std::filesystem::permissions(path, wanted, std::filesystem::perm_options::replace, error);
    if (error) {
        throw std::system_error(error, "cannot restrict " + path.string() + " to its owner");
    }
}

} // namespace Server
