#include "Engine/Net/CurlMulti.h"

#include <memory>

namespace Engine::Net::Detail {

namespace {

std::shared_ptr<CurlMulti>& Holder() {
    static std::shared_ptr<CurlMulti> holder;
    return holder;
}

} // namespace

// The one instance, of whichever transport the build links.
CurlMulti& CurlMulti::Instance() {
    auto& holder = Holder();
    if (!holder)
        holder = std::make_shared<CurlMulti>();
    return *holder;
}

CurlMulti* CurlMulti::Existing() {
    return Holder().get();
}

} // namespace Engine::Net::Detail
