#pragma once
// GameManager: the entry component. When created it sets the frame rate and keeps the screen awake;
// at its first frame it runs the boot once, telling the UI when it starts and when it has ended.
#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Task.h"

namespace Code::Game {

class GameManager : public Engine::Component {
public:
    static constexpr int TargetFrameRate = 60;

    static inline Engine::Event<> InitStarted;
    static inline Engine::Event<> InitCompleted;

protected:
    void Awake() override;
    void Start() override;

private:
    Engine::Task<void> Boot();
};

} // namespace Code::Game
