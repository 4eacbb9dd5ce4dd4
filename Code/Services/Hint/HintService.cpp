#include "Code/Services/Hint/HintService.h"

#include "Code/Services/Puzzle/PuzzleService.h"

namespace Code::Services::Hint {

HintService::HintService() : _dependsOn(std::vector<ServiceType>{ServiceType::Of<Puzzle::PuzzleService>()}) {}

Engine::Task<void> HintService::InitializeService() {
    return Engine::Task<void>::CompletedTask();
}

} // namespace Code::Services::Hint
