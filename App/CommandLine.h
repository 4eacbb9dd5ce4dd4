#pragma once
// The flags of the tessary executable.
#include <cstdint>
#include <optional>
#include <string>

namespace App {

struct CommandLine {
    bool Headless = false;
    bool ExitAfterBoot = false;
    bool Help = false;
    std::string DataDir;                     // empty: the user's data folder for the game
    std::string Profile = "local";           // configuration profile; "local" starts the embedded backend
    std::optional<std::string> Script;       // automation script file, "-" for standard input
    std::optional<std::uint64_t> PuzzleSeed; // the embedded backend's puzzle seed
    std::string Scene = "Scenes/Game.scene.json"; // scene wiring, relative to the assets folder
    // The window quits once it has presented this element fully drawn (benchmarks of the start).
    std::optional<std::string> ExitWhenDrawn;
    // The window writes one line per presented frame to this file when it closes (benchmarks).
    std::optional<std::string> FrameStats;

    // Throws std::invalid_argument with a message for the user on a bad flag.
    static CommandLine Parse(int argc, char** argv);
    static const char* Usage();
};

} // namespace App
