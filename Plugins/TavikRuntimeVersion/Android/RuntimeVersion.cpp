/*
 * Asks the Java plugin for the version code and returns its answer as text.
 */
#include "Plugins/TavikRuntimeVersion/Android/RuntimeVersion.h"

namespace Plugins::TavikRuntimeVersion::Android {

std::string RuntimeVersion::GetVersionCode() {
    return _androidPlugin.Get().Call<std::string>("GetVersionCode");
}

} // namespace Plugins::TavikRuntimeVersion::Android
