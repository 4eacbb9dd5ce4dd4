/*
 * Sends commands to the running game, turning refusals into test failures, and looks up elements
 * in a fresh dump.
 */
#include "tests/support/DrivenGame.h"

#include <gtest/gtest.h>

namespace Tests {

DrivenGame::DrivenGame(const std::string& binary, const std::vector<std::string>& args,
                       const std::string& logPath)
    : _session(binary, args, logPath) {}

nlohmann::json DrivenGame::Do(const std::string& command) {
    auto answer = _session.Send(command);
    EXPECT_TRUE(answer.value("ok", false)) << command << ": " << answer.dump();
    return answer;
}

DumpedElement DrivenGame::Element(const std::string& name) {
    auto all = FindInDump(Do("dump")["tree"], name);
    // The dump lists elements depth first, so the last visible match is taken as the topmost.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->Visible)
            return *it;
    return {};
}

} // namespace Tests
