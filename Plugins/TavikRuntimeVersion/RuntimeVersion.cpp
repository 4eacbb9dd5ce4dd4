/*
 * Joins the application version and the Android version code with a dash, asking for both on every
 * call.
 */
#include "Plugins/TavikRuntimeVersion/RuntimeVersion.h"

#include "Engine/Core/Application.h"
#include "Plugins/TavikRuntimeVersion/Android/RuntimeVersion.h"

namespace Plugins::TavikRuntimeVersion {

std::string RuntimeVersion::GetVersion() {
    return Engine::Application::Version() + "-" + Android::RuntimeVersion::GetVersionCode();
}

} // namespace Plugins::TavikRuntimeVersion
