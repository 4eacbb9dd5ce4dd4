#pragma once
// BootSequence: initialises a tree of services. A node starts when its parent has finished; the
// dependants of one node start together, in array order, and are awaited as a group. Each service's
// own progress is scaled by its weight and added to the weights finished so far. A failing service is
// logged and reported on Error and counts as finished: its dependants still boot.
#include "Code/Services/ServiceBase.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Task.h"

#include <optional>
#include <string>
#include <vector>

namespace Code::Services {

struct BootCommand {
    ServiceBase* Service = nullptr;
    float ProgressWeight = 0;
    std::optional<std::vector<BootCommand>> DependantCommands; // null for a leaf
};

class BootSequence {
public:
    explicit BootSequence(std::vector<BootCommand> roots) : _bootServices(std::move(roots)) {}

    Engine::Task<void> Run();
    const std::vector<BootCommand>& BootServices() const { return _bootServices; }
    float TotalProgress() const { return _totalProgess; }

    Engine::Event<float, std::string> ProgressReported;
    Engine::Event<std::string> Error;

private:
    Engine::Task<void> BootService(const BootCommand& serviceToBoot);
    Engine::Task<void> InitService(ServiceBase& instance, float progressWeightOfService);
    void ReportProgress(float relProgress, const std::string& message);

    const std::vector<BootCommand> _bootServices;
    float _totalProgess = 0;
};

} // namespace Code::Services
