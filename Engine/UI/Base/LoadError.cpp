/*
 * Builds the message of a load failure, leaving out a line or column that is not positive, and
 * turns byte offsets into such positions.
 */
#include "Engine/UI/Base/LoadError.h"

#include <algorithm>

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

std::pair<int, int> LoadError::Position(std::string_view text, std::size_t offset) {
    // An offset past the end counts as the end of the text.
    offset = std::min(offset, text.size());
    int line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return {line, static_cast<int>(offset - lineStart) + 1};
}

LoadError::LoadError(std::string file, int line, int column, std::string reason)
    : std::runtime_error(Describe(file, line, column, reason)), _file(std::move(file)), _line(line),
      _column(column), _reason(std::move(reason)) {}

} // namespace Engine::UI
