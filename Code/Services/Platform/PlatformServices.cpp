/*
 * Starts the platform core during the boot and reports a failure as one wrapped error that keeps
 * its cause.
 */
#include "Code/Services/Platform/PlatformServices.h"

#include "Sdk/Platform/PlatformCore.h"

namespace Code::Services::Platform {

PlatformServices::PlatformServices() : _dependsOn(std::vector<ServiceType>{}) {}

Engine::Task<void> PlatformServices::InitializeService() {
    ReportProgress(0.1f, "initializing platform services...");
    try {
        co_await Sdk::Platform::PlatformCore::InitializeAsync();
    } catch (...) {
        // ThrowWrapped throws its result, so this inner try catches the wrapped error to hand it
        // to ReportError as an exception pointer.
        try {
            Engine::ThrowWrapped("error initializing platform services.");
        } catch (...) {
            ReportError(std::current_exception());
        }
    }
    ReportProgress(1, "platform services initialized.");
}

} // namespace Code::Services::Platform
