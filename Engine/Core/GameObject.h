#pragma once
// GameObject: a named object of the scene that owns its components. Objects marked with
// DontDestroyOnLoad survive a scene change (Scene::Unload).
#include "Engine/Core/Component.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine {

class Scene;

class GameObject {
public:
    GameObject(Scene& scene, std::string name) : _scene(&scene), _name(std::move(name)) {}
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    // Constructs T, then runs its Awake and (if enabled and the object is active) OnEnable.
    template <typename T, typename... A> T& AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }
    template <typename T> T* GetComponent() const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive())
                return t;
        return nullptr;
    }
    size_t ComponentCount() const { return _components.size(); }

    const std::string& Name() const { return _name; }
    Scene& GetScene() const { return *_scene; }
    bool IsActive() const { return _active; }
    void SetActive(bool active);
    void DontDestroyOnLoad() { _survivesSceneChange = true; }
    bool SurvivesSceneChange() const { return _survivesSceneChange; }
    bool IsDestroyed() const { return _destroyed; }

private:
    friend class Scene;
    void Attach(std::unique_ptr<Component> component);
    void DestroyComponents();

    Scene* _scene;
    std::string _name;
    std::vector<std::unique_ptr<Component>> _components;
    bool _active = true;
    bool _survivesSceneChange = false;
    bool _destroyed = false;
};

} // namespace Engine
