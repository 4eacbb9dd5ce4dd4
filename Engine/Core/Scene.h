#pragma once
// Scene: owns the GameObjects and drives their components once per frame (Start for new ones, then
// Update) and on app pause/resume. One scene is current at a time; the runtime sets it.
#include "Engine/Core/GameObject.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Scene {
public:
    Scene() = default;
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    static Scene* Current();
    static void SetCurrent(Scene* scene);

    GameObject& CreateGameObject(std::string name);
    // OnDisable/OnDestroy at once; memory released at the end of the frame.
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    GameObject* Find(const std::string& name) const;
    size_t ObjectCount() const;
    size_t CountObjectsNamed(const std::string& name) const;

    // One frame: Start for components not started yet, then Update for every enabled one.
    void Update();
    void SetApplicationPaused(bool paused);
    bool IsApplicationPaused() const { return _paused; }
    // A scene change: destroys every object not marked DontDestroyOnLoad.
    void Unload();

private:
    void Collect();

    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<std::unique_ptr<Component>> _graveyard;
    bool _paused = false;
};

} // namespace Engine
