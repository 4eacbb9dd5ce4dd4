#include "Plugins/Desktop/DesktopPlugins.h"

#include "Engine/Android/AndroidJavaObject.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Error.h"
#include "Plugins/TavikHaptic/Android/HapticFeedback.h"
#include "Plugins/TavikRuntimeVersion/Android/RuntimeVersion.h"
#include "Plugins/TavikShare/Android/NativeShare.h"

namespace Plugins::Desktop {

using Engine::Android::DesktopJavaHost;
using Engine::Android::JavaObjectPeer;
using Engine::Android::JavaValue;

namespace {
std::vector<SharedMessage> g_shares;
std::vector<std::int32_t> g_haptics;

void RequireArgs(const std::string& cls, const std::string& method, const std::vector<JavaValue>& args,
                 size_t n) {
    if (args.size() != n)
        throw Engine::Error("java method " + cls + "." + method + " takes " + std::to_string(n) +
                            " arguments");
}

// Every stand-in is constructed with the activity, as on the device.
void RequireActivity(const std::string& cls, const std::vector<JavaValue>& args) {
    if (args.size() != 1 || !std::holds_alternative<std::shared_ptr<JavaObjectPeer>>(args[0]))
        throw Engine::Error("java constructor " + cls + " takes the activity");
}

class ShareStandIn : public JavaObjectPeer {
public:
    ShareStandIn() : JavaObjectPeer(TavikShare::Android::NativeShare::ClassName) {}
    JavaValue Invoke(const std::string& method, const std::vector<JavaValue>& args) override {
        if (method != "ShareMessage")
            throw Engine::Error("java method not found: " + ClassName() + "." + method);
        RequireArgs(ClassName(), method, args, 2);
        SharedMessage shared{std::get<std::string>(args[0]), std::get<std::string>(args[1])};
        Engine::Debug::Log("share: " + shared.Message + " " + shared.Url);
        g_shares.push_back(std::move(shared));
        return {};
    }
};

class HapticStandIn : public JavaObjectPeer {
public:
    HapticStandIn() : JavaObjectPeer(TavikHaptic::Android::HapticFeedback::ClassName) {}
    JavaValue Invoke(const std::string& method, const std::vector<JavaValue>& args) override {
        if (method != "ApplyHapticFeedback")
            throw Engine::Error("java method not found: " + ClassName() + "." + method);
        RequireArgs(ClassName(), method, args, 1);
        g_haptics.push_back(std::get<std::int32_t>(args[0]));
        return {};
    }
};

class VersionCodeStandIn : public JavaObjectPeer {
public:
    VersionCodeStandIn() : JavaObjectPeer(TavikRuntimeVersion::Android::RuntimeVersion::ClassName) {}
    JavaValue Invoke(const std::string& method, const std::vector<JavaValue>& args) override {
        if (method != "GetVersionCode")
            throw Engine::Error("java method not found: " + ClassName() + "." + method);
        RequireArgs(ClassName(), method, args, 0);
        return Engine::Application::BuildNumber();
    }
};

template <typename T> void RegisterStandIn(const char* className) {
    DesktopJavaHost::RegisterClass(className, [className](const std::vector<JavaValue>& args) {
        RequireActivity(className, args);
        return std::make_shared<T>();
    });
}
} // namespace

void DesktopPlugins::Register() {
    RegisterStandIn<ShareStandIn>(TavikShare::Android::NativeShare::ClassName);
    RegisterStandIn<HapticStandIn>(TavikHaptic::Android::HapticFeedback::ClassName);
    RegisterStandIn<VersionCodeStandIn>(TavikRuntimeVersion::Android::RuntimeVersion::ClassName);
}

const std::vector<SharedMessage>& DesktopPlugins::Shares() {
    return g_shares;
}
const std::vector<std::int32_t>& DesktopPlugins::HapticFeedbacks() {
    return g_haptics;
}

void DesktopPlugins::ClearRecords() {
    g_shares.clear();
    g_haptics.clear();
}

} // namespace Plugins::Desktop
