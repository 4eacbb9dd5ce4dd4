/*
 * Holds the current boot sequence and builds it on first use: the services are created, tied into
 * a tree of weighted commands and handed to BootSequence, which initialises them. Run, the two
 * events and BootServices all reach it through Sequence, so a listener added before Run hears the
 * same sequence that Run starts. Reset drops it, and the next use builds a new one.
 */
#include "Code/Services/Boot.h"

#include "Code/Services/ATT/AttService.h"
#include "Code/Services/Attribution/AttributionService.h"
#include "Code/Services/Authentication/AuthenticationService.h"
#include "Code/Services/CMP/CmpService.h"
#include "Code/Services/Environment/EnvironmentService.h"
#include "Code/Services/Hint/HintService.h"
#include "Code/Services/Platform/PlatformAuthentication.h"
#include "Code/Services/Platform/PlatformServices.h"
#include "Code/Services/Puzzle/PuzzleService.h"
#include "Code/Services/PuzzleSelection/PuzzleSelectionService.h"
#include "Code/Services/PuzzleStorage/PuzzleStorageService.h"
#include "Code/Services/Settings/SettingsService.h"
#include "Code/Services/Stats/StatsService.h"
#include "Code/Services/ToSPP/TermsService.h"

#include <memory>

namespace Code::Services {

namespace {
// Returns the pointer by reference, so that Sequence can fill it and Reset can empty it.
std::unique_ptr<BootSequence>& Current() {
    static std::unique_ptr<BootSequence> sequence;
    return sequence;
}

BootCommand Leaf(ServiceBase* service, float weight) {
    return BootCommand{service, weight, std::nullopt};
}
BootCommand Node(ServiceBase* service, float weight, std::vector<BootCommand> dependants) {
    return BootCommand{service, weight, std::move(dependants)};
}

// The commands keep plain pointers, so the services must outlive the sequence. A new service has
// to be created after those it declares and also placed below them in the tree. Authentication,
// for example, needs the platform authentication and the environment: both are created above it
// and both are its ancestors.
std::unique_ptr<BootSequence> Build() {
    // Every service's declared dependencies come earlier in this order.
    auto* environment = ServiceSingleton<Environment::EnvironmentService>::Create();
    auto* settings = ServiceSingleton<Settings::SettingsService>::Create();
    auto* terms = ServiceSingleton<ToSPP::TermsService>::Create();
    auto* cmp = ServiceSingleton<CMP::CmpService>::Create();
    auto* attribution = ServiceSingleton<Attribution::AttributionService>::Create();
    auto* att = ServiceSingleton<ATT::AttService>::Create();
    auto* platformServices = ServiceSingleton<Platform::PlatformServices>::Create();
    auto* platformAuthentication = ServiceSingleton<Platform::PlatformAuthentication>::Create();
    auto* authentication = ServiceSingleton<Authentication::AuthenticationService>::Create();
    auto* puzzleStorage = ServiceSingleton<PuzzleStorage::PuzzleStorageService>::Create();
    auto* puzzleSelection = ServiceSingleton<PuzzleSelection::PuzzleSelectionService>::Create();
    auto* puzzle = ServiceSingleton<Puzzle::PuzzleService>::Create();
    auto* hint = ServiceSingleton<Hint::HintService>::Create();
    // Beside the tree, not in it: the record starts from the puzzle service's Loaded.
    ServiceSingleton<Stats::StatsService>::Create();

    // After the consent step the tree forks: attribution is a leaf beside the chain that ends in the hints.
    auto chain = Node(att, Boot::AttWeight,
                      {Node(platformServices, Boot::PlatformServicesWeight,
                            {Node(platformAuthentication, Boot::PlatformAuthenticationWeight,
                                  {Node(authentication, Boot::AuthenticationWeight,
                                        {Node(puzzleStorage, Boot::PuzzleStorageWeight,
                                              {Node(puzzleSelection, Boot::PuzzleSelectionWeight,
                                                    {Node(puzzle, Boot::PuzzleWeight,
                                                          {Leaf(hint, Boot::HintWeight)})})})})})})});
    // Weights add up along the tree. Environment, settings, terms and consent bring the progress
    // to 0.08; with attribution, tracking, the platform services, authentication and the two
    // puzzle selection steps done it is 0.48. The puzzle service takes it to 0.88 and the hints to
    // 0.98.
    auto root = Node(environment, Boot::EnvironmentWeight,
                     {Node(settings, Boot::SettingsWeight,
                           {Node(terms, Boot::TermsWeight,
                                 {Node(cmp, Boot::CmpWeight,
                                       {Leaf(attribution, Boot::AttributionWeight), std::move(chain)})})})});
    // A single root means that nothing else starts until the environment service has finished.
    return std::make_unique<BootSequence>(std::vector<BootCommand>{std::move(root)});
}
} // namespace

BootSequence& Boot::Sequence() {
    auto& s = Current();
    if (!s)
        s = Build();
    return *s;
}

Engine::Task<void> Boot::Run() {
    return Sequence().Run();
}
// The event belongs to the current sequence. Handlers added to it go away with Reset and have to
// be added again to the next one.
Engine::Event<float, std::string>& Boot::ProgressReported() {
    return Sequence().ProgressReported;
}
Engine::Event<std::string>& Boot::Error() {
    return Sequence().Error;
}
const std::vector<BootCommand>& Boot::BootServices() {
    return Sequence().BootServices();
}
void Boot::Reset() {
    // Running boot tasks use the sequence and its nodes by reference, so call this only when no
    // Run is in progress.
    Current().reset();
    // A failed initialisation is recorded in ServiceBase, outside the sequence, so it has to be
    // cleared separately or the next boot would begin with the old error.
    ServiceBase::RecordError(nullptr);
}

} // namespace Code::Services
