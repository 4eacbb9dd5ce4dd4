#pragma once
// Boot: creates every service of the game, in dependency order, and initialises them in the fixed
// boot tree. The first use of Boot (any of its members) creates the services and builds the tree;
// Run is called once per process, by the game entry.
#include "Code/Services/BootSequence.h"

namespace Code::Services {

class Boot {
public:
    // Each service's share of the boot progress; together the top of the boot screen's bar.
    static constexpr float EnvironmentWeight = 0.01f;
    static constexpr float SettingsWeight = 0.05f;
    static constexpr float TermsWeight = 0.01f;
    static constexpr float CmpWeight = 0.01f;
    static constexpr float AttributionWeight = 0.02f;
    static constexpr float AttWeight = 0.01f;
    static constexpr float PlatformServicesWeight = 0.02f;
    static constexpr float PlatformAuthenticationWeight = 0.05f;
    static constexpr float AuthenticationWeight = 0.1f;
    static constexpr float PuzzleStorageWeight = 0.1f;
    static constexpr float PuzzleSelectionWeight = 0.1f;
    static constexpr float PuzzleWeight = 0.4f;
    static constexpr float HintWeight = 0.1f;
    static constexpr float TotalWeight =
        EnvironmentWeight + SettingsWeight + TermsWeight + CmpWeight + AttributionWeight + AttWeight +
        PlatformServicesWeight + PlatformAuthenticationWeight + AuthenticationWeight + PuzzleStorageWeight +
        PuzzleSelectionWeight + PuzzleWeight + HintWeight;

    static Engine::Task<void> Run();
    // Overall progress, 0 to the sum of the weights (0.98).
    static Engine::Event<float, std::string>& ProgressReported();
    // A service failed during its initialisation.
    static Engine::Event<std::string>& Error();
    static const std::vector<BootCommand>& BootServices();

    // For tests and runtime restarts: forget the tree so the next use builds it in the current scene.
    static void Reset();

private:
    static BootSequence& Sequence();
};

} // namespace Code::Services
