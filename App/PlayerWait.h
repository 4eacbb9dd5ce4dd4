#pragma once
// What a boot without anyone to answer it (--headless --exit-after-boot) tells its caller when the boot
// waits for the player: the terms popup, the consent dialog, or the consent to Player sign-in.
#include "App/CommandLine.h"

#include <optional>
#include <string>

namespace App {

// A boot that stopped to wait for the player ends the process with this code.
constexpr int WaitsForThePlayerExitCode = 3;

// What the boot waits for the player to answer now, or nothing.
std::optional<std::string> WhatTheBootWaitsFor();
// The note for standard error: what the boot waits for and how to answer it.
std::string WaitingForThePlayerNote(const std::string& waitingFor, const std::string& dataDir,
                                    const BuildParts& parts = {});

} // namespace App
