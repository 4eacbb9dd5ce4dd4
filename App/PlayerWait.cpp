/*
 * Finds out which answer from the player holds up the boot and words it for a terminal. The
 * headless run uses the first function as its polling condition, then passes the text it got to
 * the second, prints the note and exits with WaitsForThePlayerExitCode.
 */
#include "App/PlayerWait.h"

#include "Code/Services/Platform/PlatformAuthentication.h"
#include "Code/Services/ToSPP/TermsService.h"
#include "Sdk/Consent/ConsentDialog.h"
#include "Sdk/Consent/ConsentManager.h"

namespace App {

// The order decides what is reported when several waits hold at once: terms, then the dialog, then
// sign-in. A service with no instance yet counts as not waiting. The texts have no final period
// because the note puts them in the middle of its sentence.
std::optional<std::string> WhatTheBootWaitsFor() {
    auto* terms = Code::Services::ToSPP::TermsService::Instance();
    if (terms && terms->IsWaitingForAcceptance())
        return "the terms popup (accepting the terms of service and privacy policy)";
    if (Sdk::Consent::ConsentManager::IsDialogOpen())
        return "the consent dialog (the player's privacy choices)";
    auto* platform = Code::Services::Platform::PlatformAuthentication::Instance();
    if (platform && platform->IsWaitingForConsent())
        return "consent to Player sign-in, which the daily puzzle needs and the stored privacy choices "
               "refuse";
    return std::nullopt;
}

std::string WaitingForThePlayerNote(const std::string& waitingFor, const std::string& dataDir,
                                    const BuildParts& parts) {
    using Sdk::Consent::ConsentDialog;
    // The leading space lets this follow "--script -" directly: a folder of /tmp/t ends the
    // command with "--script - --data-dir /tmp/t", and an empty one adds nothing.
    const std::string dir = dataDir.empty() ? "" : " --data-dir " + dataDir;
    std::string note = "tessary: the boot waits for the player: " + waitingFor +
                       ".\n"
                       "  A new player first accepts the terms (the terms popup) and answers the consent "
                       "dialog; with --exit-after-boot nobody can, so the game stops here.\n";
    if (!parts.AutomationDriver)
        return note + "  Answer them once in the window (this build has no automation driver), then boot "
                      "again.\n";
    // The doubled backslashes print as \n, which the shell's printf turns into line breaks, one
    // driver command per line. Button names come from ConsentDialog's constants, so they follow a
    // rename there.
    return note +
           "  Answer them once through the automation driver (--script), then boot again, e.g.:\n"
           "    printf 'wait ConfirmButton\\ntap ConfirmButton\\nwait " +
           ConsentDialog::AcceptAllButton + "\\ntap " + ConsentDialog::AcceptAllButton +
           "\\nadvance 5\\nquit\\n' | tessary --headless --script -" + dir +
           "\n"
           "  Player sign-in refused earlier is granted the same way: tap OpenPrivacyChoicesButton, "
           "then the sign-in's " +
           ConsentDialog::TogglePrefix + "<template id>, then " + ConsentDialog::SaveButton +
           ". Or play once in the window.\n";
}

} // namespace App
