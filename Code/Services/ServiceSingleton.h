#pragma once
// ServiceSingleton<T>: the one instance of service T, created on demand on a scene object of its own
// ("Service: " + T's full name) that survives scene changes. Create checks T's declared dependencies
// first; Instance is null until Create succeeds, and a destroyed instance counts as absent.
#include "Code/Services/ServiceBase.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Scene.h"

#include <concepts>
#include <mutex>
#include <typeinfo>

namespace Code::Services {

template <typename T> class ServiceSingleton : public ServiceBase {
public:
    static T* Create() { return CreateAs<T>(); }

    // Create with U, a type derived from T, as T's instance: tests stand a double in for a service.
    template <typename U>
        requires std::derived_from<U, T>
    static T* CreateAs() {
        std::lock_guard guard(Lock);
        if (T* live = _instance.Get())
            return live;
        auto* scene = Engine::Scene::Current();
        if (!scene)
            throw Engine::Error("no scene to create service in.");
        auto& object = scene->CreateGameObject("Service: " + ServiceTypeName(typeid(T)));
        object.DontDestroyOnLoad();
        T& component = object.AddComponent<U>();
        if (!ValidateDependencies(component)) {
            Engine::Debug::LogError("dependencies for service not initialized properly.");
            throw Engine::Error("dependencies not initialized.");
        }
        _instance = Engine::ComponentHandle<T>(&component);
        return &component;
    }

    static T* Instance() { return _instance.Get(); }
    // The instance, for code that runs only once it was created (a screen of a booted game): an absent
    // one throws, naming the service, instead of being dereferenced.
    static T& Require() {
        if (T* live = _instance.Get())
            return *live;
        throw Engine::Error(ServiceShortName(typeid(T)) + " is not created.");
    }

private:
    static inline std::mutex Lock;
    static inline Engine::ComponentHandle<T> _instance;
};

template <typename T> ServiceType ServiceType::Of() {
    return ServiceType{std::type_index(typeid(T)), ServiceShortName(typeid(T)),
                       []() -> ServiceBase* { return ServiceSingleton<T>::Instance(); }};
}

} // namespace Code::Services
