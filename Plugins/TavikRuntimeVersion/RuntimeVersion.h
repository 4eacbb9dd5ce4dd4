#pragma once
// The app's version string: version name, "-", version code (e.g. 1.4.2-57).
#include <string>

namespace Plugins::TavikRuntimeVersion {

class RuntimeVersion {
public:
    static std::string GetVersion();
};

} // namespace Plugins::TavikRuntimeVersion
