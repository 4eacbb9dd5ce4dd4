#include "Code/Services/PuzzleSelection/PuzzleSelectionService.h"

#include "Code/Services/Authentication/AuthenticationService.h"
#include "Code/Services/Environment/EnvironmentService.h"

namespace Code::Services::PuzzleSelection {

PuzzleSelectionService::PuzzleSelectionService()
    : _dependsOn(std::vector<ServiceType>{ServiceType::Of<Environment::EnvironmentService>(),
                                          ServiceType::Of<Authentication::AuthenticationService>()}) {}

Engine::Task<void> PuzzleSelectionService::InitializeService() {
    return Engine::Task<void>::CompletedTask();
}

} // namespace Code::Services::PuzzleSelection
