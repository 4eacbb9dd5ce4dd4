#pragma once
// Boot: creates every service of the game, in dependency order, and initialises them in the fixed
// boot tree. The first use of Boot (any of its members) creates the services and builds the tree;
// Run is called once per process, by the game entry.
#include "Code/Services/BootSequence.h"

namespace Code::Services {

class Boot {
public:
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
