#pragma once
// InitModal: the boot screen. Its progress bar follows the boot's overall progress (0 to 98) with the
// reporting service's message as its title.
#include "Code/UI/Library/Modals/ModalBase.h"
#include "Engine/Core/Event.h"
#include "Engine/UI/Elements/ProgressBar.h"

namespace Code::UI::Modals {

class InitModal : public Library::Modals::ModalBase {
public:
    static constexpr const char* LoadingBar = "LoadingBar";

protected:
    void OnAdded() override;
    void OnRemoved() override;

private:
    void SetProgress(float pct, std::string msg);

    Engine::UI::ElementRef<Engine::UI::ProgressBar> _loadingBar;
    Engine::ListenerToken _progressToken = 0;
};

} // namespace Code::UI::Modals
