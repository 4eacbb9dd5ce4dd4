/*
 * Lets code that calls the Android plug-in classes run on a desktop. Register ties each Java class
 * name to a factory; constructing that class builds a StandIn, whose Invoke checks the method name
 * and argument count and then runs the lambda for that class. The share and haptic lambdas append
 * to two file-level vectors, which the accessors expose and ClearRecords empties. A call of the
 * wrong shape throws Engine::Error.
 */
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
    // The count is tested first, so args[0] is read only when it exists. Only the type is checked:
    // a null activity pointer passes.
    if (args.size() != 1 || !std::holds_alternative<std::shared_ptr<JavaObjectPeer>>(args[0]))
        throw Engine::Error("java constructor " + cls + " takes the activity");
}

// One Java class with one method: checks the call's shape and hands the arguments to Body.
class StandIn : public JavaObjectPeer {
public:
    using Body = std::function<JavaValue(const std::vector<JavaValue>&)>;
    StandIn(const char* className, std::string method, size_t argumentCount, Body body)
        : JavaObjectPeer(className), _method(std::move(method)), _argumentCount(argumentCount),
          _body(std::move(body)) {}
    JavaValue Invoke(const std::string& method, const std::vector<JavaValue>& args) override {
        if (method != _method)
            throw Engine::Error("java method not found: " + ClassName() + "." + method);
        // Once the count matches, the body may index its arguments freely; a wrong type still
        // throws, from std::get.
        RequireArgs(ClassName(), method, args, _argumentCount);
        return _body(args);
    }

private:
    std::string _method;
    size_t _argumentCount;
    Body _body;
};

void RegisterStandIn(const char* className, std::string method, size_t argumentCount, StandIn::Body body) {
    // Captures by value, since the factory outlives this call and hands the method and body to
    // each new object. className is copied only as a pointer, so it must stay valid as long as the
    // registration; the ClassName constants do.
    DesktopJavaHost::RegisterClass(className, [=](const std::vector<JavaValue>& args) {
        RequireActivity(className, args);
        return std::make_shared<StandIn>(className, method, argumentCount, body);
    });
}
} // namespace

void DesktopPlugins::Register() {
    RegisterStandIn(
        TavikShare::Android::NativeShare::ClassName, "ShareMessage", 2, [](const std::vector<JavaValue>& a) {
            SharedMessage shared{std::get<std::string>(a[0]), std::get<std::string>(a[1])};
            Engine::Debug::Log("share: " + shared.Message + " " + shared.Url);
            // No share sheet on a desktop: the text and the link go to the clipboard.
            const bool spaced = shared.Message.empty() || shared.Message.back() == ' ';
            // The message "Play" gives "Play", a space and the link; a message already ending in a
            // space gets no second one, and an empty message leaves the link alone.
            Engine::Application::SetClipboardText(shared.Message + (spaced ? "" : " ") + shared.Url);
            // Moved last, because the log and the clipboard text above still read it.
            g_shares.push_back(std::move(shared));
            return JavaValue{};
        });
    RegisterStandIn(TavikHaptic::Android::HapticFeedback::ClassName, "ApplyHapticFeedback", 1,
                    [](const std::vector<JavaValue>& a) {
                        // std::get needs exactly this type, which is what
                        // HapticFeedback::ApplyHapticFeedback casts to.
                        g_haptics.push_back(std::get<std::int32_t>(a[0]));
                        return JavaValue{};
                    });
    RegisterStandIn(
        TavikRuntimeVersion::Android::RuntimeVersion::ClassName, "GetVersionCode", 0,
        [](const std::vector<JavaValue>&) { return JavaValue{Engine::Application::BuildNumber()}; });
}

// Returns the live record, not a copy: later shares show up in it, and they may invalidate
// iterators and element references.
const std::vector<SharedMessage>& DesktopPlugins::Shares() {
    return g_shares;
}
const std::vector<std::int32_t>& DesktopPlugins::HapticFeedbacks() {
    return g_haptics;
}

// Empties the records only; the registered classes stay in place.
void DesktopPlugins::ClearRecords() {
    g_shares.clear();
    g_haptics.clear();
}

} // namespace Plugins::Desktop
