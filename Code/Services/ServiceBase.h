#pragma once
// ServiceBase: the contract every service of the game meets. A service is a scene component that
// lives for the whole run; the boot sequence awaits its InitializeService once, in tree order, and
// scales the progress it reports by its weight.
#include "Engine/Core/Component.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Task.h"

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace Code::Services {

class ServiceBase;

std::string ServiceTypeName(const std::type_info& type);  // "Code::Services::Settings::SettingsService"
std::string ServiceShortName(const std::type_info& type); // "SettingsService"

// A service type named in a DependsOn list, with the way to read its singleton instance.
struct ServiceType {
    std::type_index Type;
    std::string Name;
    ServiceBase* (*Instance)();

    template <typename T> static ServiceType Of();
};

// null (no list) and empty are both "no dependencies".
using ServiceTypes = std::optional<std::vector<ServiceType>>;

// A part of the installed game (a template, an asset) is missing or damaged: starting again cannot
// help, reinstalling can.
class InstallationError : public Engine::Error {
public:
    using Engine::Error::Error;
};

class ServiceBase : public Engine::Component {
public:
    // Progress of this service's own initialisation, 0 to 1, and a short message.
    Engine::Event<float, std::string> ProgressReported;
    // A service reported an error the player must see (one event for all services).
    static inline Engine::Event<std::string> Error;

    // The error reported last (by a service, or caught by the boot); the error screen words its advice
    // after it. Null before the first.
    static const std::exception_ptr& LastError();
    static void RecordError(std::exception_ptr error);

    virtual const ServiceTypes& DependsOn() const = 0;
    virtual Engine::Task<void> InitializeService() = 0;

protected:
    void ReportProgress(float progress, const std::string& message);
    // Logs "error in service." and the error, raises Error, then throws the error on. The same failure
    // caught again further up (it was rethrown from here) is only thrown on: it is reported once.
    [[noreturn]] void ReportError(const std::exception_ptr& error);
    // Raises `event`; a listener's error is reported as above and thrown on to the caller. Given a
    // `prefix`, what is reported is a new error: the prefix, then the listener's error in full.
    template <typename... Params, typename... Args>
    void InvokeReported(const Engine::Event<Params...>& event, std::string_view prefix, Args&&... args);
    static bool ValidateDependencies(const ServiceBase& instance);
};

template <typename... Params, typename... Args>
void ServiceBase::InvokeReported(const Engine::Event<Params...>& event, std::string_view prefix,
                                 Args&&... args) {
    try {
        event.Invoke(std::forward<Args>(args)...);
    } catch (...) {
        if (prefix.empty())
            ReportError(std::current_exception());
        ReportError(std::make_exception_ptr(
            Engine::Error(std::string(prefix) + Engine::DescribeError(std::current_exception()))));
    }
}

} // namespace Code::Services
