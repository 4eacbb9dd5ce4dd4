#pragma once
// WebFolder: the files of one folder as a web site, for the host play.<domain> (the browser build of
// the game). GET and HEAD only; "/" and folders answer their index.html; a path that would leave the
// folder (through "..", a link or an absolute name) or names no regular file answers 404. Each reply
// carries its media type and "Cache-Control: no-cache", so a rebuilt page is fetched again.
#include "Server/Http/HttpMessage.h"

#include <filesystem>

namespace Server {

class WebFolder {
public:
    explicit WebFolder(std::filesystem::path root); // throws std::invalid_argument when root is no folder

    void Handle(const HttpRequest& req, HttpResponse& res) const;
    const std::filesystem::path& Root() const { return _root; }

    // The media type of a file name by its extension; application/octet-stream for an unknown one.
    static const char* MediaType(const std::filesystem::path& file);

private:
    std::filesystem::path _root; // canonical
};

} // namespace Server
