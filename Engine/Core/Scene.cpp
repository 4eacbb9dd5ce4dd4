/*
 * Runs component callbacks at once when something is attached, switched or destroyed, and releases
 * the memory later, in Collect. _enabled holds what was asked of a component, while _active
 * records that OnEnable was called and OnDisable not yet, so the two calls alternate. Destruction
 * clears a shared alive flag, which the frame and pause loops test before using pointers they
 * gathered earlier. Update and Unload both end in Collect.
 */
#include "Engine/Core/Scene.h"

#include "Engine/Core/Debug.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Guarded.h"

#include <algorithm>

namespace Engine {

namespace {
Scene* g_current = nullptr;
} // namespace

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled || !IsAlive())
        return;
    _enabled = enabled;
    // On an inactive object only the wish is stored; a later SetActive(true) reads it and calls
    // OnEnable.
    bool shouldBeActive = _enabled && _gameObject && _gameObject->IsActive();
    if (shouldBeActive && !_active) {
        _active = true;
        OnEnable();
    } else if (!shouldBeActive && _active) {
        _active = false;
        OnDisable();
    }
}

GameObject::~GameObject() {
    DestroyComponents();
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c._gameObject = this;
    // Owned and linked before Awake, so Awake can already find this component and its siblings
    // through the object.
    _components.push_back(std::move(component));
    c.Awake();
    // Awake may have disabled, destroyed or re-enabled the component; the _active test avoids a
    // second OnEnable in the last case.
    if (c._enabled && _active && c.IsAlive() && !c._active) {
        c._active = true;
        c.OnEnable();
    }
}

void GameObject::SetActive(bool active) {
    if (_active == active)
        return;
    // Set before the callbacks, so that IsActive already gives the new state inside them.
    _active = active;
    for (auto& c : _components) {
        if (!c->IsAlive())
            continue;
        bool should = c->_enabled && _active;
        if (should && !c->_active) {
            c->_active = true;
            c->OnEnable();
        } else if (!should && c->_active) {
            c->_active = false;
            c->OnDisable();
        }
    }
}

// Can be called again without effect: components already dead are skipped, so the destructor
// repeats no OnDestroy after Scene::Destroy.
void GameObject::DestroyComponents() {
    for (auto& c : _components) {
        if (!c->IsAlive())
            continue;
        if (c->_active) {
            c->_active = false;
            c->OnDisable();
        }
        c->OnDestroy();
        *c->_alive = false;
    }
}

Scene* Scene::Current() {
    return g_current;
}
void Scene::SetCurrent(Scene* scene) {
    g_current = scene;
}

// All components get OnDestroy before any object is freed, so a handler can still reach other
// objects and the current scene.
Scene::~Scene() {
    for (auto& o : _objects)
        o->DestroyComponents();
    if (g_current == this)
        g_current = nullptr;
}

GameObject& Scene::CreateGameObject(std::string name) {
    _objects.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    return *_objects.back();
}

void Scene::Destroy(GameObject& object) {
    if (object._destroyed)
        return;
    object._destroyed = true;
    object.DestroyComponents();
}

void Scene::Destroy(Component& component) {
    if (!component.IsAlive())
        return;
    if (component._active) {
        component._active = false;
        component.OnDisable();
    }
    component.OnDestroy();
    *component._alive = false;
}

// The first match in creation order. Destroyed objects stay in the list until Collect, so this
// search and both counts filter them out.
GameObject* Scene::Find(const std::string& name) const {
    for (auto& o : _objects)
        if (!o->_destroyed && o->Name() == name)
            return o.get();
    return nullptr;
}

size_t Scene::ObjectCount() const {
    return static_cast<size_t>(
        std::count_if(_objects.begin(), _objects.end(), [](auto& o) { return !o->_destroyed; }));
}

size_t Scene::CountObjectsNamed(const std::string& name) const {
    return static_cast<size_t>(std::count_if(_objects.begin(), _objects.end(),
                                             [&](auto& o) { return !o->_destroyed && o->Name() == name; }));
}

void Scene::Update() {
    // Components added during this frame start next frame; iterate by index since lists may grow.
    const size_t objectCount = _objects.size();
    // A component not started yet goes into both lists: every Start of the frame runs before the
    // first Update.
    std::vector<Component*> toStart, toUpdate;
    for (size_t i = 0; i < objectCount; ++i) {
        auto& o = *_objects[i];
        if (o._destroyed || !o._active)
            continue;
        for (auto& c : o._components) {
            if (!c->IsAlive() || !c->_active)
                continue;
            if (!c->_started)
                toStart.push_back(c.get());
            toUpdate.push_back(c.get());
        }
    }
    std::vector<std::shared_ptr<const bool>> alive;
    for (auto* c : toStart)
        alive.push_back(c->AliveFlag());
    // An earlier Start may have destroyed this component. The flag is shared and outlives it, so
    // it is tested before the pointer is used.
    for (size_t i = 0; i < toStart.size(); ++i) {
        if (!*alive[i] || toStart[i]->_started)
            continue;
        // Marked before the call: a Start that throws is logged and not tried again, and the
        // component still gets its Update.
        toStart[i]->_started = true;
        RunGuarded([&] { toStart[i]->Start(); });
    }
    alive.clear();
    for (auto* c : toUpdate)
        alive.push_back(c->AliveFlag());
    for (size_t i = 0; i < toUpdate.size(); ++i)
        if (*alive[i] && toUpdate[i]->_active)
            RunGuarded([&] { toUpdate[i]->Update(); });
    Collect();
}

void Scene::SetApplicationPaused(bool paused) {
    _paused = paused;
    // Gathered first, since a handler may add objects or components and so move the lists being
    // walked. What it adds is not told of this change.
    std::vector<std::pair<Component*, std::shared_ptr<const bool>>> targets;
    for (auto& o : _objects) {
        if (o->_destroyed)
            continue;
        for (auto& c : o->_components)
            if (c->IsAlive() && c->_active)
                targets.emplace_back(c.get(), c->AliveFlag());
    }
    for (auto& [c, alive] : targets)
        if (*alive)
            RunGuarded([&, c = c] { c->OnApplicationPause(paused); });
}

void Scene::Unload() {
    for (auto& o : _objects)
        if (!o->_survivesSceneChange)
            Destroy(*o);
    // Frees the destroyed objects now rather than at the end of the frame; references to them end
    // here.
    Collect();
}

void Scene::Collect() {
    for (auto& o : _objects) {
        if (o->_destroyed)
            continue;
        auto& comps = o->_components;
        for (auto it = comps.begin(); it != comps.end();) {
            if (!(*it)->IsAlive()) {
                // Kept until the lists are settled, so no component destructor runs while this one
                // is being walked.
                _graveyard.push_back(std::move(*it));
                it = comps.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::erase_if(_objects, [](auto& o) { return o->_destroyed; });
    _graveyard.clear();
}

} // namespace Engine
