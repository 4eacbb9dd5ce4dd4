/*
 * Turns the program's arguments into a CommandLine value and writes the help text, both shaped by
 * the parts the build holds. Parse walks the arguments once from left to right, throws on the
 * first it cannot accept, and checks combinations of flags after the walk. WhyProfileUnplayable is
 * a separate step for later, because it reads the loaded configuration rather than the arguments.
 */
#include "App/CommandLine.h"

#include "Engine/Core/Configuration.h"

#include <stdexcept>
#include <string>

namespace App {

namespace {
// Accepts the text only if the whole of it was read as a number: "12abc" stops after 2 of 5
// characters and is refused. Text that is no number, or too large, makes stoull throw and ends in
// the same message.
std::uint64_t ParseSeed(const std::string& text) {
    size_t used = 0;
    unsigned long long seed = 0;
    try {
        seed = std::stoull(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // The empty text needs its own test, since 0 characters read would equal its length. The minus
    // sign does too: stoull accepts "-1" and wraps it round to the largest value.
    if (text.empty() || used != text.size() || text[0] == '-')
        throw std::invalid_argument("--puzzle-seed needs a whole number, not " + text);
    return seed;
}
} // namespace

// The text is put together piece by piece so that a build does not advertise the script and seed
// flags it would refuse.
std::string CommandLine::Usage(const BuildParts& parts) {
    std::string usage = "usage: tessary [--headless] [--exit-after-boot]";
    if (parts.AutomationDriver)
        usage += " [--script FILE|-]";
    usage += " [--data-dir DIR] [--profile NAME]";
    if (parts.EmbeddedBackend)
        usage += " [--puzzle-seed N]";
    usage += "\n"
             "  --headless         run without a window\n"
             "  --exit-after-boot  quit with status 0 once the boot has completed\n";
    if (parts.AutomationDriver)
        usage +=
            "  --script FILE|-    run automation commands from FILE or standard input (with --headless)\n";
    usage += "  --data-dir DIR     keep the game's files in DIR\n";
    if (parts.EmbeddedBackend)
        usage += "  --profile NAME     configuration profile: local (default; plays on the embedded local "
                 "backend)\n"
                 "                     or production\n"
                 "  --puzzle-seed N    seed of the embedded backend's puzzles (default 1)\n";
    else
        usage += "  --profile NAME     configuration profile (default production)\n";
    usage += "  --scene FILE       scene wiring (default Scenes/Game.scene.json in the assets folder)\n"
             "  --exit-when-drawn NAME\n"
             "                     (window) print the wall-clock time in ms once the element NAME has been\n"
             "                     presented fully drawn, then quit with status 0\n"
             "  --frame-stats FILE (window) on closing, write a line per presented frame to FILE: its end\n"
             "                     (wall clock, ms), its work in ms and the share of the game painted\n";
    if (!parts.AutomationDriver || !parts.EmbeddedBackend)
        usage += "This is a shipping build: it has no automation driver (--script) and no embedded local\n"
                 "backend (--puzzle-seed, the local profile).\n";
    return usage;
}

// Judges by the configuration now loaded, so the profile has to be loaded first; its name serves
// only for the message. A missing setting counts as playable.
std::optional<std::string> CommandLine::WhyProfileUnplayable(const std::string& profile,
                                                             const BuildParts& parts) {
    if (parts.EmbeddedBackend ||
        Engine::Configuration::FindString("localBackend.embedded").value_or("") != "true")
        return std::nullopt;
    return "the profile " + profile +
           " plays on the embedded local backend, which this shipping build leaves out; use --profile "
           "production";
}

CommandLine CommandLine::Parse(int argc, char** argv, const BuildParts& parts) {
    CommandLine cl;
    // Set before the arguments are read, so that an explicit --profile still wins.
    if (!parts.EmbeddedBackend)
        cl.Profile = Engine::Configuration::DefaultProfile;
    auto leftOut = [](const std::string& flag, const char* part) {
        return std::invalid_argument(flag + ": this shipping build has no " + part);
    };
    // Moves the caller's index on to the value, so the loop does not read it again as a flag.
    // Whatever comes next is taken as the value, even if it starts with dashes.
    auto value = [&](int& i, const std::string& flag) -> std::string {
        if (i + 1 >= argc)
            throw std::invalid_argument(flag + " needs a value");
        return argv[++i];
    };
    // Starts at 1 because argv[0] is the program. For a left-out part, the refusing branch stands
    // before the one that reads the value, so "--script" alone reports the missing part, not a
    // missing value. A repeated flag keeps its last value.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--headless")
            cl.Headless = true;
        else if (a == "--exit-after-boot")
            cl.ExitAfterBoot = true;
        else if (a == "--data-dir")
            cl.DataDir = value(i, a);
        else if (a == "--profile")
            cl.Profile = value(i, a);
        else if (a == "--script" && !parts.AutomationDriver)
            throw leftOut(a, "automation driver");
        else if (a == "--script")
            cl.Script = value(i, a);
        else if (a == "--puzzle-seed" && !parts.EmbeddedBackend)
            throw leftOut(a, "embedded local backend, whose puzzles it seeds");
        else if (a == "--puzzle-seed")
            cl.PuzzleSeed = ParseSeed(value(i, a));
        else if (a == "--scene")
            cl.Scene = value(i, a);
        else if (a == "--exit-when-drawn")
            cl.ExitWhenDrawn = value(i, a);
        else if (a == "--frame-stats")
            cl.FrameStats = value(i, a);
        else if (a == "--help" || a == "-h")
            cl.Help = true;
        else
            throw std::invalid_argument("unknown option: " + a);
    }
    // These checks wait until all arguments are read because flags may come in any order:
    // "--script FILE --headless" is as good as the reverse.
    if (cl.Script && !cl.Headless)
        throw std::invalid_argument("--script needs --headless");
    if (cl.ExitWhenDrawn && cl.Headless)
        throw std::invalid_argument("--exit-when-drawn needs the window");
    if (cl.FrameStats && cl.Headless)
        throw std::invalid_argument("--frame-stats needs the window");
    return cl;
}

} // namespace App
