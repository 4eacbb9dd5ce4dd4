#pragma once
// The flags of the tessary executable.
#include <cstdint>
#include <optional>
#include <string>

namespace App {

// The parts of the game a build holds. A shipping build leaves out the automation driver and the
// embedded local backend; a flag that only they answer is refused there, saying so.
struct BuildParts {
    bool AutomationDriver = true;
    bool EmbeddedBackend = true;
};

struct CommandLine {
    bool Headless = false;
    bool ExitAfterBoot = false;
    bool Help = false;
    std::string DataDir; // empty: the user's data folder for the game
    std::string Profile =
        "local"; // configuration profile; "local" (a build without the backend: "production")
    std::optional<std::string> Script;            // automation script file, "-" for standard input
    std::optional<std::uint64_t> PuzzleSeed;      // the embedded backend's puzzle seed
    std::string Scene = "Scenes/Game.scene.json"; // scene wiring, relative to the assets folder
    // The window quits once it has presented this element fully drawn (benchmarks of the start).
    std::optional<std::string> ExitWhenDrawn;
    // The window writes one line per presented frame to this file when it closes (benchmarks).
    std::optional<std::string> FrameStats;

    // Throws std::invalid_argument with a message for the user on a bad flag, or on one that asks for a
    // part this build leaves out.
    static CommandLine Parse(int argc, char** argv, const BuildParts& parts = {});
    static std::string Usage(const BuildParts& parts = {});
    // Why the loaded profile cannot be played in this build (it plays on the embedded backend), or
    // nothing.
    static std::optional<std::string> WhyProfileUnplayable(const std::string& profile,
                                                           const BuildParts& parts);
};

} // namespace App
