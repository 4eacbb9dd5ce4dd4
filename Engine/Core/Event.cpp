/*
 * Numbers listeners from 1, unique across all events; uniqueness needs no stronger memory order.
 */
#include "Engine/Core/Event.h"

namespace Engine::Detail {

ListenerToken NextListenerToken() {
    static std::atomic<ListenerToken> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace Engine::Detail
