#pragma once
// The bridge to Android classes: construct a Java class by name, call its methods with plain values,
// read the current activity. On Android this is JNI. Elsewhere it dispatches to desktop stand-ins
// registered by class name (DesktopJavaHost), so plug-in facades run, and are tested, everywhere.
// Errors (unknown class or method, a failing call) propagate as Engine::Error.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Engine::Android {

class JavaObjectPeer;

// An argument or result: nothing, a boolean, a 32-bit int, a string or another Java object.
using JavaValue =
    std::variant<std::monostate, bool, std::int32_t, std::string, std::shared_ptr<JavaObjectPeer>>;

class AndroidJavaObject {
public:
    template <typename... A>
    explicit AndroidJavaObject(const std::string& className, A&&... args)
        : AndroidJavaObject(Construct(className, {ToValue(std::forward<A>(args))...})) {}

    template <typename... A> void Call(const std::string& method, A&&... args) const {
        Invoke(method, {ToValue(std::forward<A>(args))...});
    }
    template <typename R, typename... A> R Call(const std::string& method, A&&... args) const {
        return std::get<R>(Invoke(method, {ToValue(std::forward<A>(args))...}));
    }

    const std::string& ClassName() const;
    const std::shared_ptr<JavaObjectPeer>& Peer() const { return _peer; }

    static AndroidJavaObject FromPeer(std::shared_ptr<JavaObjectPeer> peer) {
        return AndroidJavaObject(std::move(peer));
    }

private:
    explicit AndroidJavaObject(std::shared_ptr<JavaObjectPeer> peer) : _peer(std::move(peer)) {}
    static std::shared_ptr<JavaObjectPeer> Construct(const std::string& className,
                                                     std::vector<JavaValue> args);
    JavaValue Invoke(const std::string& method, std::vector<JavaValue> args) const;

    static JavaValue ToValue(bool v) { return v; }
    static JavaValue ToValue(std::int32_t v) { return v; }
    static JavaValue ToValue(const char* v) { return std::string(v); }
    static JavaValue ToValue(std::string v) { return v; }
    static JavaValue ToValue(const AndroidJavaObject& v) { return v._peer; }

    std::shared_ptr<JavaObjectPeer> _peer;
};

// The app's current Android activity.
AndroidJavaObject CurrentActivity();

// The one instance of a plug-in class that a facade keeps, constructed with the activity at its first
// use; a failed construction is tried again at the next use. On the desktop, registering the class
// anew (or removing it) makes the next use construct it anew from the current registration.
class AndroidPlugin {
public:
    explicit AndroidPlugin(const char* className) : _className(className) {}
    const AndroidJavaObject& Get();

private:
    const char* _className;
    std::optional<AndroidJavaObject> _object;
    std::uint64_t _registration = 0;
};

// A desktop stand-in for one instance of a Java class.
class JavaObjectPeer {
public:
    explicit JavaObjectPeer(std::string className) : _className(std::move(className)) {}
    virtual ~JavaObjectPeer() = default;
    const std::string& ClassName() const { return _className; }
    // Throws Engine::Error for an unknown method.
    virtual JavaValue Invoke(const std::string& method, const std::vector<JavaValue>& args) = 0;

private:
    std::string _className;
};

// The desktop side of the bridge: which stand-in answers for which Java class name.
class DesktopJavaHost {
public:
    using Factory = std::function<std::shared_ptr<JavaObjectPeer>(const std::vector<JavaValue>& args)>;
    static void RegisterClass(const std::string& className, Factory factory);
    static void UnregisterClass(const std::string& className);
    static bool IsRegistered(const std::string& className);
    // Grows each time the class is registered or removed.
    static std::uint64_t Registration(const std::string& className);
    // How often instances of a class were constructed, and how often the activity was read.
    static size_t ConstructionCount(const std::string& className);
    static size_t ActivityReadCount();
};

} // namespace Engine::Android
