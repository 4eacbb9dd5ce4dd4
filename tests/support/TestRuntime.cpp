#include "tests/support/TestRuntime.h"

#include "Code/Services/Boot.h"
#include "Engine/Core/Configuration.h"
#include "Engine/Core/Files.h"
#include "Plugins/Desktop/DesktopPlugins.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace Tests {

std::string MakeTempDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

TestRuntime::TestRuntime(const std::string& profileJson, Engine::UtcTime start)
    : _dataPath(MakeTempDir("tessary-test")), _log(std::make_shared<Engine::CaptureLogSink>()) {
    Engine::Configuration::LoadFromText("test", profileJson);
    Engine::Debug::AddSink(_log);
    Plugins::Desktop::DesktopPlugins::Register();
    Plugins::Desktop::DesktopPlugins::ClearRecords();
    Code::Services::Boot::Reset();
    Engine::HeadlessRuntime::Options options;
    options.DataPath = _dataPath;
    options.StartUtc = start;
    _runtime = std::make_unique<Engine::HeadlessRuntime>(options);
}

TestRuntime::~TestRuntime() {
    Code::Services::Boot::Reset();
    _runtime.reset();
    Engine::Debug::RemoveSink(_log);
    Engine::Files::DeleteDirectory(_dataPath);
}

} // namespace Tests
