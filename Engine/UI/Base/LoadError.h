#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace Engine::UI {

// A template or stylesheet that cannot be loaded; names the file and the place of the fault.
// what() reads "file:line:column: reason" (column omitted when 0).
class LoadError : public std::runtime_error {
public:
    LoadError(std::string file, int line, int column, std::string reason);

    // Line and column (both from 1) of a byte offset in text.
    static std::pair<int, int> Position(std::string_view text, std::size_t offset);

    const std::string& File() const { return _file; }
    int Line() const { return _line; }
    int Column() const { return _column; }
    const std::string& Reason() const { return _reason; }

private:
    std::string _file;
    int _line = 0;
    int _column = 0;
    std::string _reason;
};

} // namespace Engine::UI
