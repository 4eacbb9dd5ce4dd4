/*
 * Compares logged boot lines with a fixed tree of services and gathers the problems instead of
 * stopping at the first. It checks the three lines of each service, then each edge of the tree,
 * then the two ends of the log.
 */
#include "tests/support/BootOrder.h"

#include <algorithm>
#include <map>

namespace Tests {

namespace {
// Maps each service to the one it waits for. EnvironmentService is the root and has no entry,
// which is why CheckBootOrder adds it by hand.
const std::map<std::string, std::string>& Parents() {
    static const std::map<std::string, std::string> parents{
        {"SettingsService", "EnvironmentService"},
        {"TermsService", "SettingsService"},
        {"CmpService", "TermsService"},
        {"AttributionService", "CmpService"},
        {"AttService", "CmpService"},
        {"PlatformServices", "AttService"},
        {"PlatformAuthentication", "PlatformServices"},
        {"AuthenticationService", "PlatformAuthentication"},
        {"PuzzleStorageService", "AuthenticationService"},
        {"PuzzleSelectionService", "PuzzleStorageService"},
        {"PuzzleService", "PuzzleSelectionService"},
        {"HintService", "PuzzleService"}};
    return parents;
}
} // namespace

std::vector<std::string> CheckBootOrder(const std::vector<std::string>& lines) {
    std::vector<std::string> problems;
    // Position of the first line equal to the whole text, or -1 when there is none; a repeated
    // line counts where it first stands.
    auto index = [&](const std::string& line) -> long {
        auto it = std::find(lines.begin(), lines.end(), line);
        return it == lines.end() ? -1 : it - lines.begin();
    };
    std::vector<std::string> services{"EnvironmentService"};
    for (auto& [child, parent] : Parents())
        services.push_back(child);
    for (auto& s : services) {
        long b = index("booting: " + s), d = index("done: " + s), c = index("completed: " + s);
        if (b < 0 || d < 0 || c < 0) {
            problems.push_back("missing boot lines for " + s);
            continue;
        }
        if (!(b < d && d < c))
            problems.push_back("booting/done/completed out of order for " + s);
    }
    for (auto& [child, parent] : Parents()) {
        // A missing line has index -1, so it can be reported here as well as above.
        if (index("booting: " + child) < index("done: " + parent))
            problems.push_back(child + " booted before " + parent + " was done");
        // completed of a parent after completed of each descendant: checking each edge suffices
        if (index("completed: " + parent) < index("completed: " + child))
            problems.push_back(parent + " completed before " + child);
    }
    // Lines before the first "booting: " are allowed, whereas nothing may follow "boot completed".
    auto first =
        std::find_if(lines.begin(), lines.end(), [](auto& l) { return l.rfind("booting: ", 0) == 0; });
    if (first == lines.end() || *first != "booting: EnvironmentService")
        problems.push_back("first boot line is not booting: EnvironmentService");
    if (lines.empty() || lines.back() != "boot completed")
        problems.push_back("last line is not boot completed");
    return problems;
}

} // namespace Tests
