#pragma once
// RunDetached: the one way to go on with work that nobody awaits. The work is a task that is already
// running (tasks are hot); owner is the component whose `this` the work holds. Once owner is destroyed
// the work is not resumed again: at its next resumption its coroutine frame is dropped instead (the
// destructors of its locals run, nothing after the wait does) and its task never completes, so no other
// object may wait for it. A failure the work ends with is logged once as an unhandled error (Task.h).
#include "Engine/Core/Component.h"
#include "Engine/Core/Task.h"

namespace Engine {

template <typename T> void RunDetached(const Component& owner, const Task<T>& work) {
    if (work.IsValid() && !work.IsCompleted())
        Detail::BindFrameToOwner(work.State()->Frame(), owner.AliveFlag());
}

} // namespace Engine
