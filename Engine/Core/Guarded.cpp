/*
 * Builds one log line from a failure, the prefix first and then as much of the error as the line
 * asks for, and sends it to the info or error log.
 */
#include "Engine/Core/Guarded.h"

#include "Engine/Core/Error.h"

#include <string>

namespace Engine {

void LogFailure(const FailureLine& line, const std::exception_ptr& error) {
    std::string text(line.Prefix);
    if (line.Text == ErrorText::Message)
        text += ErrorMessage(error);
    else if (line.Text == ErrorText::Description)
        text += DescribeError(error);
    if (line.Level == LogLevel::Info)
        Debug::Log(text);
    else
        Debug::LogError(text);
}

} // namespace Engine
