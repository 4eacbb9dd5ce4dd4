/*
 * Answers GET requests with files read from one folder on disk. The constructor fixes the folder's
 * canonical path, and Handle turns each request path into a canonical file path, compares it with
 * that root and sends the bytes with the type MediaType gives. The object does not change after
 * construction.
 */
#include "Server/Http/WebFolder.h"

#include "Server/Http/HttpJson.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Server {

namespace fs = std::filesystem;

WebFolder::WebFolder(fs::path root) {
    std::error_code error;
    _root = fs::canonical(root, error);
    if (error || !fs::is_directory(_root))
        throw std::invalid_argument("the web folder is not a folder: " + root.string());
}

const char* WebFolder::MediaType(const fs::path& file) {
    static const std::pair<const char*, const char*> Types[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"},
    };
    // The comparison is exact and sees the last extension only: "app.js.map" gives ".map", which
    // is not listed.
    const std::string extension = file.extension().string();
    for (const auto& [ext, type] : Types)
        if (extension == ext)
            return type;
    return "application/octet-stream";
}

void WebFolder::Handle(const HttpRequest& req, HttpResponse& res) const {
    if (req.method != "GET") {
        HttpJson::Error(res, 405, "method not allowed");
        res.set_header("Allow", "GET, HEAD");
        return;
    }
    // The path is already percent-decoded: a NUL or a backslash in it is no file of ours.
    if (req.path.empty() || req.path[0] != '/' || req.path.find('\0') != std::string::npos ||
        req.path.find('\\') != std::string::npos) {
        HttpJson::Error(res, 404, "not found");
        return;
    }
    std::error_code error;
    // Joining an absolute path would replace _root altogether. For "//etc/x", substr(1) leaves
    // "/etc/x", and relative_path() makes it "etc/x" below the root.
    fs::path wanted = _root / fs::path(req.path.substr(1)).relative_path();
    if (fs::is_directory(wanted, error))
        wanted /= "index.html";
    // Only a regular file that is still inside the folder once every link and ".." is resolved.
    const fs::path file = fs::canonical(wanted, error);
    // Compares whole path components: with root /srv/web, the file /srv/web2/a differs at "web2",
    // although its text begins with the root's.
    const auto [rootEnd, fileAt] = std::mismatch(_root.begin(), _root.end(), file.begin(), file.end());
    if (error || rootEnd != _root.end() || !fs::is_regular_file(file, error)) {
        HttpJson::Error(res, 404, "not found");
        return;
    }
    // A file that can't be opened sets the fail bit on `in` and gives 500; an empty file leaves
    // `in` good and gives 200 with an empty body.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    std::string body = std::move(read).str();
    if (!in.good() && !in.eof()) {
        HttpJson::Error(res, 500, "can't read the file");
        return;
    }
    res.status = 200;
    res.set_content(std::move(body), MediaType(file));
    res.set_header("Cache-Control", "no-cache");
    res.set_header("X-Content-Type-Options", "nosniff");
}

} // namespace Server
