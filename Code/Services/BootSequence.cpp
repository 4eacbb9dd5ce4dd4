/*
 * Runs the boot tree recursively: each node initialises its service, adds its weight to the shared
 * total, then starts its dependants and waits for them. Run therefore ends when the last leaf has
 * finished.
 */
#include "Code/Services/BootSequence.h"

#include "Code/Services/ServiceSingleton.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/WhenAll.h"

namespace Code::Services {

Engine::Task<void> BootSequence::Run() {
    std::vector<Engine::Task<void>> tasks;
    for (const auto& node : _bootServices)
        tasks.push_back(BootService(node));
    co_await Engine::WhenAll(std::move(tasks));
    Engine::Debug::Log("boot completed");
}

Engine::Task<void> BootSequence::BootService(const BootCommand& serviceToBoot) {
    const std::string name = ServiceShortName(typeid(*serviceToBoot.Service));
    Engine::Debug::Log("booting: " + name);
    co_await InitService(*serviceToBoot.Service, serviceToBoot.ProgressWeight);
    // Added after InitService has detached the progress handler, so the service's own share is not
    // counted twice. With a total of 0.48 and a weight of 0.4, half done reports 0.68; the total
    // then becomes 0.88.
    _totalProgess += serviceToBoot.ProgressWeight;
    Engine::Debug::Log("done: " + name);
    std::vector<Engine::Task<void>> dependants;
    if (serviceToBoot.DependantCommands)
        for (const auto& node : *serviceToBoot.DependantCommands)
            dependants.push_back(BootService(node));
    co_await Engine::WhenAll(std::move(dependants));
    Engine::Debug::Log("completed: " + name);
}

Engine::Task<void> BootSequence::InitService(ServiceBase& instance, float progressWeightOfService) {
    auto progress =
        instance.ProgressReported.Add([this, progressWeightOfService](float pct, std::string msg) {
            ReportProgress(progressWeightOfService * pct, msg);
        });
    std::exception_ptr failure;
    try {
        co_await instance.InitializeService();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        ServiceBase::RecordError(failure);
        Engine::Debug::LogError("exception raised initializing service.");
        Engine::Debug::LogError(failure);
        Error.Invoke("exception raised initializing service.");
    }
    // Reached after success and failure alike, because the exception was caught above. The handler
    // captures this sequence and must not stay on the service.
    instance.ProgressReported.Remove(progress);
}

void BootSequence::ReportProgress(float relProgress, const std::string& message) {
    ProgressReported.Invoke(_totalProgess + relProgress, message);
}

} // namespace Code::Services
