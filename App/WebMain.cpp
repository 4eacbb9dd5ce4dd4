// tessary in a web page: the game on the page's canvas, its data folder in IndexedDB, playing against
// the tessary-server that served the page (its other hosts on the same domain and port), and the
// automation driver as window.tessaryDriver(line), a promise of the driver's JSON answer.
#include "App/AutomationDriver.h"
#include "App/GameScene.h"
#include "Engine/Core/Configuration.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Files.h"
#include "Engine/Core/Time.h"
#include "Engine/Net/HttpClient.h"
#include "Engine/Runtime/IndexedDbFolder.h"
#include "Engine/Runtime/WebRuntime.h"
#include "Engine/UI/Templates/VisualTreeAsset.h"
#include "Engine/UI/UIDocument.h"
#include "Plugins/Desktop/DesktopPlugins.h"

#include <cstdio>
#include <deque>
#include <emscripten.h>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

constexpr const char* DataFolder = "/data";
constexpr const char* Profile = "local";
constexpr const char* PlayHostPrefix = "play.";

EM_JS(char*, TessaryPageHost, (), { return allocateUTF8(location.hostname); });
EM_JS(int, TessaryPagePort, (), { return location.port ? parseInt(location.port, 10) : 443; });
EM_JS(void, TessaryDriverAnswer, (double id, const char* answer),
      { Module.tessaryDriverAnswer(id, UTF8ToString(answer)); });
EM_JS(void, TessaryBooted, (const char* error), { Module.tessaryBooted(UTF8ToString(error)); });

std::string PageHost() {
    char* host = TessaryPageHost();
    std::string text = host;
    std::free(host);
    return text;
}

// The profile with the page's own domain in place of the profile's: the page on play.<domain> plays
// against <service>.<domain> on the page's port.
void LoadProfileForPage() {
    std::string text =
        Engine::Files::ReadAllText(Engine::Configuration::ConfigDirectory() + "/" + Profile + ".json");
    const std::string host = PageHost();
    const std::string profileDomain =
        nlohmann::json::parse(text).at("backend").at("domain").get<std::string>();
    if (host.rfind(PlayHostPrefix, 0) == 0 && host.size() > std::string(PlayHostPrefix).size()) {
        const std::string pageDomain = host.substr(std::string(PlayHostPrefix).size());
        for (size_t at = text.find(profileDomain); at != std::string::npos;
             at = text.find(profileDomain, at + pageDomain.size()))
            text.replace(at, profileDomain.size(), pageDomain);
    } else {
        Engine::Debug::LogError("the page is not on play.<domain> (" + host + "): playing against " +
                                profileDomain);
    }
    Engine::Configuration::LoadFromText(Profile, text);
    if (int port = TessaryPagePort(); port != 443)
        Engine::Net::HttpClient::SetRoutes({{"", 443, "", port}}); // every host: the page's port
}

struct Command {
    double Id;
    std::string Line;
};

struct Page {
    std::shared_ptr<Engine::CaptureLogSink> Log = std::make_shared<Engine::CaptureLogSink>();
    Engine::UI::UIDocument Document; // outlives the runtime, whose screens hold its elements
    std::unique_ptr<Engine::UI::UIAssets> Assets;
    std::unique_ptr<Engine::WebRuntime> Runtime;
    std::unique_ptr<App::AutomationDriver> Driver;
    std::deque<Command> Commands;
    std::optional<double> Deadline; // of the command in hand that waits across frames
};

Page& ThePage() {
    static Page page;
    return page;
}

// The driver's commands that run frames (wait, advance) cannot hold the page: they go on across
// animation frames. Every other command is answered at once, in order.
void RunDriver() {
    auto& page = ThePage();
    while (!page.Commands.empty()) {
        auto& command = page.Commands.front();
        std::istringstream in(command.Line);
        std::string verb, name;
        double seconds = 10;
        in >> verb;
        std::string answer;
        if (verb == "wait" || verb == "advance") {
            if (verb == "wait")
                in >> name;
            if (!(in >> seconds))
                seconds = verb == "wait" ? 10 : -1;
            const double now = Engine::Time::MonotonicSeconds();
            if (!page.Deadline)
                page.Deadline = now + std::max(0.0, seconds);
            if (verb == "advance") {
                if (seconds < 0)
                    answer =
                        nlohmann::json{{"ok", false}, {"error", "advance needs a number of seconds"}}.dump();
                else if (now >= *page.Deadline)
                    answer = nlohmann::json{{"ok", true}, {"advanced", seconds}}.dump();
            } else {
                bool done = false;
                answer = page.Driver->Execute("wait " + name + " 0", done);
                if (!nlohmann::json::parse(answer).value("ok", false)) {
                    answer.clear();
                    if (now >= *page.Deadline)
                        answer = nlohmann::json{{"ok", false},
                                                {"error", name + " not displayed within " +
                                                              std::to_string(seconds) + " s"}}
                                     .dump();
                }
            }
            if (answer.empty())
                return; // the next frame looks again
        } else {
            bool done = false;
            answer = page.Driver->Execute(command.Line, done);
            if (answer.empty())
                answer = nlohmann::json{{"ok", true}}.dump();
        }
        page.Deadline.reset();
        const double id = command.Id;
        page.Commands.pop_front();
        TessaryDriverAnswer(id, answer.c_str());
    }
}

void Boot() {
    auto& page = ThePage();
    try {
        LoadProfileForPage();
        Plugins::Desktop::DesktopPlugins::Register();
        page.Assets = std::make_unique<Engine::UI::UIAssets>(
            std::filesystem::path(Engine::Configuration::AssetsDirectory()) / "UI");
        Engine::WebRuntime::Options options;
        options.DataPath = DataFolder;
        page.Runtime = std::make_unique<Engine::WebRuntime>(options);
        page.Runtime->Show(page.Document);
        App::BuildGameScene(page.Runtime->GetScene(), {page.Document, *page.Assets});
        page.Driver =
            std::make_unique<App::AutomationDriver>(page.Runtime->Frames(), page.Document, page.Log);
        page.Log->TakeNew(); // the first "log" tells what happened since the page began
        page.Runtime->Start(RunDriver);
        TessaryBooted("");
    } catch (const std::exception& e) {
        const std::string why = Engine::DescribeError(e);
        std::fprintf(stderr, "tessary: %s\n", why.c_str());
        TessaryBooted(why.c_str());
    }
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void TessaryDriverCommand(double id, const char* line) {
    ThePage().Commands.push_back({id, line});
}

int main() {
    auto& page = ThePage();
    Engine::Debug::AddSink(page.Log);
    Engine::Debug::AddSink(std::make_shared<Engine::ConsoleLogSink>(stderr));
    // The data folder comes from IndexedDB before anything reads it.
    Engine::IndexedDbFolder::Mount(DataFolder, [](const std::string& error) {
        if (!error.empty())
            Engine::Debug::LogError("can't load the data folder from the browser's storage: " + error);
        Boot();
    });
    return 0; // the page goes on: frames and the driver run from the browser's events
}
