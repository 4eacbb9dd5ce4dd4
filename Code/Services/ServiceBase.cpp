/*
 * Turns type information into readable service names, passes progress and failures to event
 * listeners, and checks that a service's dependencies exist. A failure goes from ReportError
 * through RecordError into the one slot that LastError reads, which all services share.
 */
#include "Code/Services/ServiceBase.h"

#include "Engine/Core/Debug.h"

#include <cxxabi.h>
#include <memory>

namespace Code::Services {

std::string ServiceTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence the std::free deleter. On failure the
    // raw type name is returned instead.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? name.get() : type.name();
}

std::string ServiceShortName(const std::type_info& type) {
    auto full = ServiceTypeName(type);
    auto pos = full.rfind("::");
    return pos == std::string::npos ? full : full.substr(pos + 2);
}

void ServiceBase::ReportProgress(float progress, const std::string& message) {
    ProgressReported.Invoke(progress, message);
}

namespace {
std::exception_ptr& Last() {
    static std::exception_ptr last;
    return last;
}
} // namespace

const std::exception_ptr& ServiceBase::LastError() {
    return Last();
}

void ServiceBase::RecordError(std::exception_ptr error) {
    Last() = std::move(error);
}

void ServiceBase::ReportError(const std::exception_ptr& error) {
    // A failure reported where it was caught and rethrown reaches the catches above it as the same
    // exception: it is told once, and only passed on from there.
    static std::exception_ptr lastReported;
    if (error && error == lastReported)
        std::rethrow_exception(error);
    lastReported = error;
    // Recorded before Error is raised, so a listener that reads LastError already finds this
    // failure.
    RecordError(error);
    Engine::Debug::LogError("error in service.");
    Engine::Debug::LogError(error);
    Error.Invoke("error in service.");
    std::rethrow_exception(error);
}

bool ServiceBase::ValidateDependencies(const ServiceBase& instance) {
    const auto& deps = instance.DependsOn();
    if (!deps || deps->empty())
        return true;
    // Instance only looks a service up and never creates it, so dependencies must have been
    // created before the service that names them.
    for (const auto& dep : *deps)
        if (!dep.Instance || dep.Instance() == nullptr)
            return false;
    return true;
}

} // namespace Code::Services
