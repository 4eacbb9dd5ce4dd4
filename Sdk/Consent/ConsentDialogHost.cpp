/*
 * Lends the document in Awake and withdraws it in OnDestroy, closing a dialog still open on it.
 */
#include "Sdk/Consent/ConsentDialogHost.h"

#include "Sdk/Consent/ConsentManager.h"

namespace Sdk::Consent {

void ConsentDialogHost::Awake() {
    ConsentManager::AttachDocument(_document);
}

void ConsentDialogHost::OnDestroy() {
    ConsentManager::DetachDocument(_document);
}

} // namespace Sdk::Consent
