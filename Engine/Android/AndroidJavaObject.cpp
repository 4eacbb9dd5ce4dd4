#include "Engine/Android/AndroidJavaObject.h"

#include "Engine/Core/Error.h"

#include <mutex>

namespace Engine::Android {

namespace {
struct Host {
    std::mutex Mutex;
    std::map<std::string, DesktopJavaHost::Factory> Classes;
    std::map<std::string, size_t> Constructions;
    std::map<std::string, std::uint64_t> Registrations;
    size_t ActivityReads = 0;
};
// A function-local static is built on first use, so classes can be registered even from another
// file's static initialisers.
Host& H() {
    static Host h;
    return h;
}

// What the desktop hands out as the activity: an object with no methods of its own.
class DesktopActivity : public JavaObjectPeer {
public:
    DesktopActivity() : JavaObjectPeer("android.app.Activity") {}
    JavaValue Invoke(const std::string& method, const std::vector<JavaValue>&) override {
        throw Error("java method not found: android.app.Activity." + method);
    }
};
} // namespace

const std::string& AndroidJavaObject::ClassName() const {
    return _peer->ClassName();
}

std::shared_ptr<JavaObjectPeer> AndroidJavaObject::Construct(const std::string& className,
                                                             std::vector<JavaValue> args) {
    DesktopJavaHost::Factory factory;
    {
        // The factory is copied out and the lock released before it runs: the mutex is not
        // recursive, so a factory that constructs or registers another class would otherwise
        // deadlock.
        std::lock_guard lock(H().Mutex);
        auto it = H().Classes.find(className);
        if (it == H().Classes.end())
            throw Error("java class not found: " + className);
        factory = it->second;
        // Counted before the factory runs, so an attempt that throws or yields null counts too.
        ++H().Constructions[className];
    }
    auto peer = factory(args);
    if (!peer)
        throw Error("java class could not be constructed: " + className);
    return peer;
}

JavaValue AndroidJavaObject::Invoke(const std::string& method, std::vector<JavaValue> args) const {
    return _peer->Invoke(method, args);
}

AndroidJavaObject CurrentActivity() {
    static std::shared_ptr<JavaObjectPeer> activity = std::make_shared<DesktopActivity>();
    {
        std::lock_guard lock(H().Mutex);
        ++H().ActivityReads;
    }
    return AndroidJavaObject::FromPeer(activity);
}

void DesktopJavaHost::RegisterClass(const std::string& className, Factory factory) {
    std::lock_guard lock(H().Mutex);
    H().Classes[className] = std::move(factory);
    ++H().Registrations[className];
}

void DesktopJavaHost::UnregisterClass(const std::string& className) {
    std::lock_guard lock(H().Mutex);
    H().Classes.erase(className);
    // The number is advanced, not erased: after register, remove, register it stands at 3, so an
    // instance built at 1 is seen as stale.
    ++H().Registrations[className];
}

std::uint64_t DesktopJavaHost::Registration(const std::string& className) {
    std::lock_guard lock(H().Mutex);
    auto it = H().Registrations.find(className);
    return it == H().Registrations.end() ? 0 : it->second;
}

const AndroidJavaObject& AndroidPlugin::Get() {
    // Read before constructing, so a registration that changes meanwhile leaves an older number
    // saved and the next Get rebuilds.
    const auto registration = DesktopJavaHost::Registration(_className);
    if (!_object || registration != _registration) {
        // If construction throws, the object stays empty and the next call tries again. A rebuild
        // ends the life of the object that earlier returned references point to.
        _object.reset();
        _object.emplace(_className, CurrentActivity());
        _registration = registration;
    }
    return *_object;
}

bool DesktopJavaHost::IsRegistered(const std::string& className) {
    std::lock_guard lock(H().Mutex);
    return H().Classes.count(className) > 0;
}

size_t DesktopJavaHost::ConstructionCount(const std::string& className) {
    std::lock_guard lock(H().Mutex);
    auto it = H().Constructions.find(className);
    return it == H().Constructions.end() ? 0 : it->second;
}

size_t DesktopJavaHost::ActivityReadCount() {
    std::lock_guard lock(H().Mutex);
    return H().ActivityReads;
}

} // namespace Engine::Android
