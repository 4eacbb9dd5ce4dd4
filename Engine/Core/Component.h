#pragma once
// Component: behaviour attached to a GameObject. The lifecycle, in order, and what each step may do:
//   constructor  — the component exists; its GameObject is set. Fill fields only.
//   Awake        — right after it is added (created). Other components of the scene may not be awake.
//   OnEnable     — when it becomes enabled (right after Awake for an enabled component, and on re-enable).
//                  Add listeners here.
//   Start        — once, before its first Update, after every component added before that frame is
//                  awake and enabled.
//   Update       — once per frame while enabled.
//   OnApplicationPause(paused) — the app went to the background (true) or came back (false).
//   OnDisable    — when it stops being enabled, and before OnDestroy. Remove listeners here.
//   OnDestroy    — once, when it or its GameObject is destroyed. After this it is "not alive".
// An error that escapes Start, Update or OnApplicationPause is logged ("unhandled error: ") and the
// frame goes on. A destroyed component's memory is released at the end of the frame; hold a ComponentHandle,
// not a pointer, to tell whether it still lives.
#include <memory>

namespace Engine {

class GameObject;

class Component {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& GetGameObject() const { return *_gameObject; }
    bool IsAlive() const { return *_alive; }
    bool IsEnabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Shared flag that stays readable after the component is gone.
    std::shared_ptr<const bool> AliveFlag() const { return _alive; }

protected:
    Component() = default;
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Scene;
    GameObject* _gameObject = nullptr;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    bool _enabled = true;
    bool _active = false; // enabled and its object active: OnEnable ran, OnDisable not yet
    bool _started = false;
};

// A pointer to a component that knows whether the component is still alive.
template <typename T> class ComponentHandle {
public:
    ComponentHandle() = default;
    explicit ComponentHandle(T* component)
        : _component(component), _alive(component ? component->AliveFlag() : nullptr) {}
    T* Get() const { return _alive && *_alive ? _component : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    // The raw pointer whether alive or not (null only if never set).
    T* Raw() const { return _component; }

private:
    T* _component = nullptr;
    std::shared_ptr<const bool> _alive;
};

} // namespace Engine
