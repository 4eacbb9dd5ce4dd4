/*
 * Passes boot progress reports to the progress bar while the screen is up. The listener captures
 * this screen, so OnRemoved must take it off again.
 */
#include "Code/UI/Modals/InitModal.h"

#include "Code/Services/Boot.h"
#include "Engine/Core/Error.h"

namespace Code::UI::Modals {

void InitModal::OnAdded() {
    _loadingBar = Library::Elements::ElementRefOf(Instance()->Q<Engine::UI::ProgressBar>(LoadingBar));
    _progressToken =
        Services::Boot::ProgressReported().Add([this](float pct, std::string msg) { SetProgress(pct, msg); });
}

void InitModal::OnRemoved() {
    Services::Boot::ProgressReported().Remove(_progressToken);
}

void InitModal::SetProgress(float pct, std::string msg) {
    auto* bar = _loadingBar.Get();
    if (!bar)
        throw Engine::Error("boot screen template has no progress bar named LoadingBar.");
    // Reports come as a fraction and the bar counts in hundredths: 0.5 becomes 50.
    bar->SetValue(pct * 100);
    bar->SetTitle(std::move(msg));
}

} // namespace Code::UI::Modals
