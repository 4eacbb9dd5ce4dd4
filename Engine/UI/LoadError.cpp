/*
 * Formats a load failure as file:line:column: reason, leaving out a line or column that is not
 * positive.
 */
#include "Engine/UI/LoadError.h"

namespace Engine::UI {

namespace {

std::string Describe(const std::string& file, int line, int column, const std::string& reason) {
    std::string text = file;
    if (line > 0)
        text += ":" + std::to_string(line);
    if (column > 0)
        text += ":" + std::to_string(column);
    return text + ": " + reason;
}

} // namespace

// The base is initialised before the members, so Describe reads file and reason before they are
// moved from.
LoadError::LoadError(std::string file, int line, int column, std::string reason)
    : std::runtime_error(Describe(file, line, column, reason)), _file(std::move(file)), _line(line),
      _column(column), _reason(std::move(reason)) {}

} // namespace Engine::UI
