/*
 * Turns a caught failure into the words the critical error screen shows. For walks from the
 * outermost exception inwards through the nested ones and asks AdviceOf about each; the first one
 * it recognises picks one of the fixed texts, and General answers when none is recognised. The
 * weights rank the texts from 0 to 4, and Error::ShowAdvice compares them to decide whether a
 * later failure may replace the words on screen.
 */
#include "Code/UI/ErrorAdvice.h"

#include "Code/Services/Platform/PlatformAuthentication.h"
#include "Code/Services/ServiceBase.h"
#include "Engine/Core/Error.h"
#include "Engine/Net/HttpClient.h"
#include "Engine/UI/Base/LoadError.h"
#include "Sdk/UserPool/UserPoolErrors.h"

#include <optional>

namespace Code::UI {

namespace {

const ErrorAdvice General{"Something went wrong",
                          "Tessary ran into a problem it can't fix on its own. Your found words are saved. "
                          "Close the game and open it again.",
                          0};
const ErrorAdvice Installation{
    "Tessary is damaged",
    "A part of Tessary is missing or damaged, and opening it again won't fix that. "
    "Reinstall Tessary to repair it. Your found words are saved.",
    4};
const ErrorAdvice Storage{"Tessary can't use its files",
                          "Tessary couldn't read or write its files on this device. Free some storage space, "
                          "then open Tessary again.",
                          3};
const ErrorAdvice Connection{"Tessary can't reach its servers",
                             "Today's puzzle couldn't be fetched. Check your internet connection, then open "
                             "Tessary again. Your found words are saved.",
                             1};
const ErrorAdvice SignInOff{"Player sign-in is off",
                            "The daily puzzle needs Player sign-in. Open Tessary again and turn on Player "
                            "sign-in in your privacy choices.",
                            2};

// Classes derived from the listed ones match too, and the order of the tests decides when an
// exception fits more than one. An empty result means "look further inside", which is not the same
// as General.
std::optional<ErrorAdvice> AdviceOf(const std::exception& e) {
    if (dynamic_cast<const Services::InstallationError*>(&e) ||
        dynamic_cast<const Engine::UI::LoadError*>(&e))
        return Installation;
    if (dynamic_cast<const Services::Platform::SignInConsentMissing*>(&e))
        return SignInOff;
    if (dynamic_cast<const Engine::IoError*>(&e))
        return Storage;
    if (dynamic_cast<const Engine::Net::HttpRequestError*>(&e) ||
        dynamic_cast<const Sdk::UserPool::UserPoolTransportException*>(&e))
        return Connection;
    return std::nullopt;
}

} // namespace

ErrorAdvice ErrorAdvice::For(const std::exception_ptr& error) {
    std::exception_ptr current = error;
    while (current) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            if (auto advice = AdviceOf(e))
                return *advice;
            // Cleared first, because rethrow_if_nested simply returns when e holds nothing, and
            // the loop must then end. A runtime_error with an HttpRequestError nested in it gives
            // no advice on the first pass and Connection on the second.
            current = nullptr;
            try {
                std::rethrow_if_nested(e);
            } catch (...) {
                current = std::current_exception();
            }
        } catch (...) {
            // Something not derived from std::exception cannot be examined or unwrapped, so the
            // general advice is used.
            break;
        }
    }
    return General;
}

} // namespace Code::UI
