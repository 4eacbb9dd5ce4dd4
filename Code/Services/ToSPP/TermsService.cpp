#include "Code/Services/ToSPP/TermsService.h"

#include "Engine/Core/Configuration.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/PlayerPrefs.h"
#include "Engine/Core/Scheduler.h"

namespace Code::Services::ToSPP {

using Engine::PlayerPrefs;

TermsService::TermsService() : _dependsOn(std::nullopt) {}

std::string TermsService::TermsURL() {
    return Engine::Configuration::GetString("privacy.termsUrl");
}
std::string TermsService::PrivacyURL() {
    return Engine::Configuration::GetString("privacy.privacyUrl");
}

bool TermsService::NeedToShow() const {
    return PlayerPrefs::GetInt(VersionKey, 0) < Version;
}

Engine::Task<void> TermsService::InitializeService() {
    if (NeedToShow()) {
        ReportProgress(0.5f, "surfacing legal terms.");
        InvokeReported(NeedsTermsAcceptance, "error invoking terms acceptance: ");
        _waiting = true;
        while (NeedToShow())
            co_await Engine::NextFrame();
        _waiting = false;
    }
    ReportProgress(1, "legal terms completed.");
}

void TermsService::AcceptTerms() {
    // Stored first: a failing listener below does not undo the acceptance. An acceptance that cannot be
    // stored is none: the boot keeps waiting, and the caller says so.
    try {
        PlayerPrefs::SetInt(VersionKey, Version);
    } catch (...) {
        Engine::ThrowWrapped("error saving terms acceptance.");
    }
    ReportProgress(0.75f, "terms accepted.");
    InvokeReported(TermsAccepted, "error invoking terms accepted event: ");
}

} // namespace Code::Services::ToSPP
