#pragma once
// PuzzleStorageService: a node of the boot tree. Its own behaviour arrives with its feature; until then its
// boot step completes at once.
#include "Code/Services/ServiceSingleton.h"

namespace Code::Services::PuzzleStorage {

class PuzzleStorageService : public ServiceSingleton<PuzzleStorageService> {
public:
    PuzzleStorageService();
    const ServiceTypes& DependsOn() const override { return _dependsOn; }
    Engine::Task<void> InitializeService() override;

private:
    const ServiceTypes _dependsOn;
};

} // namespace Code::Services::PuzzleStorage
