/*
 * Plays the game from a text script: each input line is split into a command word and its
 * arguments, looked up in a static table and run by a small handler that drives the runtime and
 * the UI document. Taps and keys go in through the document's own pointer and key events, followed
 * by one frame so that the game reacts before the answer is written. Commands that need time to
 * pass share RunFrames, which counts game time. Execute turns a handler's exception into a JSON
 * failure, so one bad command does not end the session.
 */
#include "App/AutomationDriver.h"

#include "Code/Services/Puzzle/PuzzleService.h"
#include "Code/Util/StringUtils.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Files.h"
#include "Engine/Core/Time.h"
#include "Engine/Net/HttpClient.h"
#include "Engine/UI/Elements/ElementSnapshot.h"
#include "Engine/UI/Elements/TextElement.h"
#include "Engine/UI/Paint/OffscreenCanvas.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

namespace App {

using Engine::UI::VisualElement;
using nlohmann::json;

namespace {
// Takes the answer's own fields by value and adds "ok" to them, so extra has to be a JSON object:
// {"tapped": "X"} becomes {"ok":true,"tapped":"X"}.
std::string Ok(json extra = json::object()) {
    extra["ok"] = true;
    return extra.dump();
}
std::string Fail(const std::string& error) {
    return json{{"ok", false}, {"error", error}}.dump();
}

// Walks depth first, a parent before its children and siblings in order, which fixes what the N of
// "tap NAME N" counts. Hidden elements are collected too; FindDisplayed filters them.
void Collect(VisualElement& e, const std::string& name, std::vector<VisualElement*>& out) {
    if (e.Name() == name)
        out.push_back(&e);
    for (size_t i = 0; i < e.HierarchyChildCount(); ++i)
        Collect(e.HierarchyChildAt(i), name, out);
}

// The letter keys are buttons whose text is the letter.
VisualElement* LetterKey(VisualElement& root, char letter) {
    // The cast matters: tolower is undefined for a negative char, which a non-ASCII byte can be.
    const auto wanted = std::tolower(static_cast<unsigned char>(letter));
    for (auto* b : root.QueryAll<VisualElement>()) {
        auto* text = dynamic_cast<Engine::UI::TextElement*>(b);
        // The size test comes before the [0] access and also keeps out buttons with longer
        // captions, even those that begin with the wanted letter.
        if (text && b->TypeName() == "Button" && b->IsDisplayed() && text->Text().size() == 1 &&
            std::tolower(static_cast<unsigned char>(text->Text()[0])) == wanted)
            return b;
    }
    return nullptr;
}

std::string Describe(const VisualElement& e) {
    std::string d(e.TypeName());
    if (!e.Name().empty())
        d += " \"" + e.Name() + "\"";
    return d;
}
} // namespace

// The runtime and the document are held by reference and must outlive the driver; its destructor
// still calls the runtime.
AutomationDriver::AutomationDriver(Engine::HeadlessRuntime& runtime, Engine::UI::UIDocument& document,
                                   std::shared_ptr<Engine::CaptureLogSink> log)
    : _runtime(runtime), _document(document), _log(std::move(log)) {
    // Frames of one command follow each other at once, so the time between two is one frame's work.
    _frameHook = _runtime.AddFrameHook([this](float) {
        auto now = std::chrono::steady_clock::now();
        // The first frame of a command has no predecessor to measure from, so a command of three
        // frames yields two gaps and a single-frame command adds to the count only.
        if (_lastFrame)
            _longestFrame = std::max(_longestFrame, now - *_lastFrame);
        _lastFrame = now;
        ++_frames;
    });
}

// The hook captured this, so it has to go before the driver does, or the next frame would write
// into a dead object.
AutomationDriver::~AutomationDriver() {
    _runtime.RemoveFrameHook(_frameHook);
}

void AutomationDriver::Frame() {
    _runtime.Step();
}

// While requests are in flight a frame waits (in real time) for the network and takes almost no game
// time, so "advance 5" means five seconds of the game's own time however slow the backend answers.
bool AutomationDriver::RunFrames(double seconds, const std::function<bool()>& done) {
    // The deadline is measured on the game's monotonic clock, which the steps below move forward,
    // not on real time.
    const double start = Engine::Time::MonotonicSeconds();
    while (!(done && done())) {
        // The small tolerance absorbs rounding from adding up many float steps, which could
        // otherwise leave a sliver of time and cost an extra frame. The condition is asked once
        // more on the way out; without one, running out of time returns false.
        if (Engine::Time::MonotonicSeconds() - start >= seconds - 1e-9 ||
            Engine::Application::IsQuitRequested())
            return done && done();
        if (Engine::Net::HttpClient::ActiveRequestCount() > 0) {
            Engine::Net::HttpClient::WaitForActivity(20);
            _runtime.Step(NetworkFrameSeconds);
        } else {
            double left = seconds - (Engine::Time::MonotonicSeconds() - start);
            // The last step is cut to what is left, so the total does not overshoot: with a
            // default frame of 0.02 s, 0.05 s runs as 0.02, 0.02 and 0.01.
            _runtime.Step(static_cast<float>(std::min<double>(_runtime.DefaultFrameSeconds(), left)));
        }
    }
    return true;
}

// Counts displayed matches only: with three elements of one name and the first hidden, nth 2 gives
// the third. An nth below 1 finds nothing. The pointer leads into the live tree, so use it before
// running another frame.
VisualElement* AutomationDriver::FindDisplayed(const std::string& name, int nth) {
    _document.Update(0);
    std::vector<VisualElement*> found;
    Collect(_document.Root(), name, found);
    int seen = 0;
    for (auto* e : found) {
        if (!e->IsDisplayed())
            continue;
        if (++seen == nth)
            return e;
    }
    return nullptr;
}

// Checks that the centre point really reaches the target before sending any event, so a failed tap
// leaves the game untouched. Press and release happen at the same point with no frame between
// them.
std::optional<std::string> AutomationDriver::TapElement(const std::string& name, int nth) {
    auto* target = FindDisplayed(name, nth);
    if (!target)
        return "no displayed element named " + name + (nth > 1 ? " #" + std::to_string(nth) : "");
    auto at = _document.HitAtCentre(*target);
    if (!at.Reaches)
        return name + " is covered by " +
               (at.Hit ? Describe(*at.Hit) : std::string("nothing that takes taps"));
    _document.PointerDown(at.Centre);
    _document.PointerUp(at.Centre);
    Frame();
    return std::nullopt;
}

std::string AutomationDriver::Tap(const std::string& name, int nth) {
    if (auto why = TapElement(name, nth))
        return Fail(*why);
    return Ok({{"tapped", name}});
}

// Stops at the first letter that fails, and the letters before it stay typed: "abz" without a Z
// key leaves "ab" entered. Each key is looked up afresh because the frame after a tap may have
// changed the screen.
std::string AutomationDriver::Type(const std::string& letters) {
    for (char c : letters) {
        auto* key = LetterKey(_document.Root(), c);
        if (!key)
            return Fail(std::string("no key for letter ") + c);
        // The tap below finds its target by name, so a key without one cannot be reached that way.
        if (key->Name().empty())
            return Fail(std::string("the key for letter ") + c + " has no name");
        if (auto why = TapElement(key->Name(), 1))
            return Fail(*why);
    }
    return Ok({{"typed", letters}});
}

// What the enter key does with a typed word, for scripts that play without the main screen.
std::string AutomationDriver::Submit(const std::string& word) {
    auto* puzzle = Code::Services::Puzzle::PuzzleService::Instance();
    if (!puzzle || puzzle->GetCenterCharacter().empty())
        return Fail("no puzzle is loaded");
    // Stays empty until one of the two events fires, and is reported as not accepted if neither
    // does.
    std::optional<bool> accepted;
    std::string message;
    // Both handlers write to locals of this method through references, so they must be removed
    // before it returns. Exceptions are caught below for that reason too: a failed submission
    // still gets to the removals.
    auto valid = puzzle->ValidWordSubmitted.Add([&](const std::string&) { accepted = true; });
    auto invalid = puzzle->InvalidWordSubmitted.Add([&](const std::string& m) {
        accepted = false;
        message = m;
    });
    std::string answer;
    try {
        Engine::Task<void> submitted = puzzle->SubmitWord(word);
        // The task needs frames to make progress, so it is pumped here rather than blocked on. The
        // 30 seconds are game time, so a slow network barely uses them up.
        RunFrames(30, [&] { return submitted.IsCompleted(); });
        if (!submitted.IsCompleted())
            throw Engine::Error("the word was not saved within 30 s");
        submitted.GetResult();
        // A rejected word is still an "ok" answer, with "accepted" false; "ok" turns false only
        // when the submission itself fails.
        json result{{"submitted", word}, {"accepted", accepted.value_or(false)}};
        if (!message.empty())
            result["message"] = message;
        answer = Ok(result);
    } catch (const std::exception& e) {
        answer = Fail(Engine::DescribeError(e));
    }
    puzzle->ValidWordSubmitted.Remove(valid);
    puzzle->InvalidWordSubmitted.Remove(invalid);
    Frame();
    return answer;
}

// Takes the name by value because it is rewritten to the spelling the document gets: "A" becomes
// "a" and "ENTER" becomes "Enter". A name outside the list goes through unchanged, and the answer
// echoes the final spelling.
std::string AutomationDriver::Key(std::string name) {
    if (name.empty())
        return Fail("key needs a key name (a letter, Backspace, Enter, Space, Escape, Tab, Shift+Tab, ...)");
    // As the window delivers them: a letter whatever the shift, the named keys in any case.
    using Code::Util::StringUtils;
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])))
        name = StringUtils::ToLower(name);
    for (const char* named : {"Backspace", "Enter", "Space", "Escape", "Tab", "Shift+Tab"})
        if (StringUtils::ToLower(name) == StringUtils::ToLower(named))
            name = named;
    _document.KeyDown({name});
    Frame();
    return Ok({{"key", name}});
}

const std::unordered_map<std::string_view, AutomationDriver::Command>& AutomationDriver::Commands() {
    using D = AutomationDriver;
    // Built once, on first use. The keys are views of string literals, which last as long as the
    // program; a key made from a temporary string would dangle.
    static const std::unordered_map<std::string_view, Command> commands{
        {"tap",
         [](D& d, std::istream& in, bool&) {
             std::string name;
             int nth = 1;
             in >> name;
             if (name.empty())
                 return Fail("tap needs an element name");
             // A failed read can leave 0 in nth, so the default is set again; a count below 1 is
             // then raised to 1.
             if (!(in >> nth))
                 nth = 1;
             return d.Tap(name, std::max(1, nth));
         }},
        {"type",
         [](D& d, std::istream& in, bool&) {
             std::string letters;
             in >> letters;
             return d.Type(letters);
         }},
        {"submit",
         [](D& d, std::istream& in, bool&) {
             std::string word;
             in >> word;
             if (word.empty())
                 return Fail("submit needs a word");
             return d.Submit(word);
         }},
        {"key",
         [](D& d, std::istream& in, bool&) {
             std::string name;
             in >> name;
             return d.Key(name);
         }},
        {"advance",
         [](D& d, std::istream& in, bool&) {
             double seconds = -1;
             if (!(in >> seconds) || seconds < 0)
                 return Fail("advance needs a number of seconds");
             d.RunFrames(seconds, {});
             return Ok({{"advanced", seconds}});
         }},
        {"clock",
         [](D& d, std::istream& in, bool&) {
             std::string when;
             in >> when;
             d._runtime.SetUtc(Engine::ParseUtc(when));
             d.Frame();
             return Ok({{"clock", Engine::FormatUtc(Engine::Time::UtcNow())}});
         }},
        {"pause",
         [](D& d, std::istream&, bool&) {
             d._runtime.Pause();
             d.Frame();
             return Ok();
         }},
        {"resume",
         [](D& d, std::istream&, bool&) {
             d._runtime.Resume();
             d.Frame();
             return Ok();
         }},
        {"dump",
         [](D& d, std::istream&, bool&) {
             return Ok({{"tree", json::parse(Engine::UI::ToJson(d._document.Snapshot()))}});
         }},
        {"screenshot",
         [](D& d, std::istream& in, bool&) {
             std::string path;
             // Takes the rest of the line, so a path may contain spaces.
             std::getline(in >> std::ws, path);
             if (path.empty())
                 return Fail("screenshot needs a file path");
             Engine::UI::SaveScreenshot(d._document, path);
             return Ok({{"screenshot", path}});
         }},
        {"log",
         [](D& d, std::istream&, bool&) {
             json lines = json::array();
             for (auto& e : d._log->TakeNew())
                 lines.push_back(
                     {{"level", e.Level == Engine::LogLevel::Error ? "error" : "info"}, {"text", e.Text}});
             return Ok({{"lines", lines}});
         }},
        {"wait",
         [](D& d, std::istream& in, bool&) {
             std::string name;
             double seconds = 10;
             in >> name;
             // A failed number read can overwrite the default with 0, hence the second assignment.
             // RunFrames asks the condition before its first step, so an element already on screen
             // is found without running a frame.
             if (!(in >> seconds))
                 seconds = 10;
             if (!d.RunFrames(seconds, [&] { return d.FindDisplayed(name, 1) != nullptr; }))
                 return Fail(name + " not displayed within " + std::to_string(seconds) + " s");
             return Ok({{"found", name}});
         }},
        {"frames",
         [](D& d, std::istream&, bool&) {
             // The figures are copied out before the reset, so each "frames" answer covers only
             // the time since the one before.
             json stats{{"frames", d._frames},
                        {"longestMs", std::chrono::duration<double, std::milli>(d._longestFrame).count()}};
             d._frames = 0;
             d._longestFrame = {};
             return Ok(stats);
         }},
        {"quit",
         [](D&, std::istream&, bool& done) {
             done = true;
             return Ok();
         }},
    };
    return commands;
}

std::string AutomationDriver::Execute(const std::string& line, bool& done) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    // Blank lines and lines starting with # give an empty answer, which Run does not print, so a
    // reader must not expect one answer per input line.
    if (command.empty() || command[0] == '#')
        return {};
    _lastFrame.reset(); // the time between commands is the script's, not a frame's
    auto handler = Commands().find(command);
    if (handler == Commands().end())
        return Fail("unknown command: " + command);
    try {
        return handler->second(*this, in, done);
    } catch (const std::exception& e) {
        return Fail(Engine::DescribeError(e));
    }
}

// Each answer is flushed at once, so a program at the other end of a pipe can read it before
// sending its next command. The quit request is checked after printing, so the command that caused
// it still gets its answer.
int AutomationDriver::Run(std::istream& in, std::ostream& out) {
    _log->TakeNew(); // the first "log" tells what happened since the script began
    bool done = false;
    for (std::string line; !done && std::getline(in, line);) {
        auto answer = Execute(line, done);
        if (!answer.empty())
            out << answer << std::endl;
        if (Engine::Application::IsQuitRequested())
            break;
    }
    return Engine::Application::ExitCode().value_or(0);
}

} // namespace App
