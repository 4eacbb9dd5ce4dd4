/*
 * Holds application state in static members and passes requests on to whichever handlers the
 * runtime installed. Quit, OpenURL and SetClipboardText record first and then call the handler, so
 * the request can be read back even without one. The data folder is resolved lazily, from a path
 * set explicitly or else from the environment.
 */
#include "Engine/Core/Application.h"

#include "Engine/Core/BuildInfo.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Files.h"

#include <cstdlib>
#include <filesystem>

namespace Engine {

std::string Application::Version() {
    return TESSARY_VERSION_NAME;
}
std::string Application::BuildNumber() {
    return TESSARY_BUILD_NUMBER;
}

void Application::Quit(int exitCode) {
    // The first exit code is kept, while the handler gets each one: Quit(2) then Quit(0) leaves
    // ExitCode at 2.
    if (!_exitCode)
        _exitCode = exitCode;
    if (_quitHandler)
        _quitHandler(exitCode);
}

void Application::OpenURL(const std::string& url) {
    _lastOpenedUrl = url;
    if (_openUrlHandler)
        _openUrlHandler(url);
}

void Application::SetClipboardText(const std::string& text) {
    _clipboardText = text;
    if (_clipboardHandler)
        _clipboardHandler(text);
}

const std::string& Application::PersistentDataPath() {
    if (_dataPath.empty())
        _dataPath = DefaultDataPath();
    // Checked on every call, so a folder deleted while the app runs is made again.
    if (!Files::DirectoryExists(_dataPath)) {
        // The folder holds the player's session and found words: nobody else may look inside, whatever the
        // umask. A folder that exists already (one the player named) keeps its modes.
        Files::CreateDirectory(_dataPath);
        std::error_code ec;
        std::filesystem::permissions(_dataPath,
                                     std::filesystem::perms::group_all | std::filesystem::perms::others_all,
                                     std::filesystem::perm_options::remove, ec);
        if (ec)
            throw IoError("can't make the data folder private: " + _dataPath + ": " + ec.message());
    }
    return _dataPath;
}

void Application::SetPersistentDataPath(std::string path) {
    // "/data//" becomes "/data", but a lone "/" is kept. An empty path brings back the default at
    // the next read.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    _dataPath = std::move(path);
}

std::string Application::DefaultDataPath() {
    // A variable that is set but empty counts as unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/tessary";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/tessary";
    return "./tessary-data";
}

// The data path, platform name, frame rate and sleep settings survive this.
void Application::ResetForRuntime() {
    _exitCode.reset();
    _lastOpenedUrl.clear();
    _clipboardText.clear();
    _quitHandler = nullptr;
    _openUrlHandler = nullptr;
    _clipboardHandler = nullptr;
}

} // namespace Engine
