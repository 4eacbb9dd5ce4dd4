#include "Code/Services/PuzzleStorage/PuzzleStorageService.h"

namespace Code::Services::PuzzleStorage {

PuzzleStorageService::PuzzleStorageService() : _dependsOn(std::vector<ServiceType>{}) {}

Engine::Task<void> PuzzleStorageService::InitializeService() {
    return Engine::Task<void>::CompletedTask();
}

} // namespace Code::Services::PuzzleStorage
