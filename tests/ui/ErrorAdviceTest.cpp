// What the critical error screen says for each kind of failure, wherever in the chain of errors it lies.
#include "Code/UI/ErrorAdvice.h"

#include "Code/Services/Platform/PlatformAuthentication.h"
#include "Code/Services/ServiceBase.h"
#include "Engine/Core/Error.h"
#include "Engine/Net/HttpClient.h"
#include "Engine/UI/Base/LoadError.h"
#include "Sdk/UserPool/UserPoolErrors.h"

#include <functional>
#include <gtest/gtest.h>

using Code::UI::ErrorAdvice;

namespace {

// error wrapped in an outer one of another kind, as services wrap what they catch.
template <typename E> std::exception_ptr Wrapped(const std::string& outer, E inner) {
    // Two nested try blocks are needed: the inner one makes the error the current exception while
    // the outer one is thrown, and the outer one catches the pair as a pointer.
    try {
        try {
            throw inner;
        } catch (...) {
            // Gets only the message, so it has to be called inside this handler, where the inner
            // error is still the current exception.
            Engine::ThrowWrapped(outer);
        }
    } catch (...) {
        return std::current_exception();
    }
    // Reached only if ThrowWrapped were to return instead of throwing.
    return nullptr;
}

// One row of the table below. The error is a function, so it is built when the test runs and not
// while the tests are being registered. The name becomes part of the test's name, so it must be
// unique and free of spaces and hyphens.
struct AdviceCase {
    const char* Name;
    std::function<std::exception_ptr()> Error;
    const char* Says; // a phrase of the text
};

class ErrorAdviceTest : public ::testing::TestWithParam<AdviceCase> {};

TEST_P(ErrorAdviceTest, SaysWhatWillHelp) {
    const auto advice = ErrorAdvice::For(GetParam().Error());
    // Looks for a phrase and not the whole text, so the wording around it may change. A failure
    // prints the full text.
    EXPECT_NE(advice.Text.find(GetParam().Says), std::string::npos) << advice.Text;
    EXPECT_FALSE(advice.Title.empty());
}

// The first three rows share the general advice: no error at all, an error of no special kind, and
// a thrown int, which is not derived from std::exception. The other rows hold an error that calls
// for its own advice, some bare and some inside a wrapper.
INSTANTIATE_TEST_SUITE_P(
    Failures, ErrorAdviceTest,
    ::testing::Values(
        AdviceCase{"NoErrorRecorded", [] { return std::exception_ptr(); },
                   "Close the game and open it again"},
        AdviceCase{"PlainError", [] { return std::make_exception_ptr(Engine::Error("odd")); },
                   "Close the game and open it again"},
        AdviceCase{"NotAStdException", [] { return std::make_exception_ptr(42); },
                   "Close the game and open it again"},
        AdviceCase{"MissingPartInside",
                   [] {
                       // The wrapper only says that a service failed. The advice must come from
                       // the InstallationError within, so looking at the outermost error alone
                       // would fail this row.
                       return Wrapped("error in service.",
                                      Code::Services::InstallationError("error showing the consent dialog."));
                   },
                   "Reinstall Tessary"},
        AdviceCase{"DamagedTemplate",
                   [] { return std::make_exception_ptr(Engine::UI::LoadError("A.ui.xml", 3, 1, "bad")); },
                   "Reinstall Tessary"},
        AdviceCase{"FilesInside", [] { return Wrapped("can't load", Engine::IoError("can't write file")); },
                   "Free some storage space"},
        AdviceCase{"NoConnectionDeepInside",
                   [] {
                       // Both this row and the refused sign-in speak of a failed authentication in
                       // the wrapper's message. Only the type of the inner error tells them apart:
                       // here the connection is to blame.
                       return Wrapped("error authenticating, authentication init failed.",
                                      Engine::Net::HttpRequestError("couldn't connect"));
                   },
                   "Check your internet connection"},
        AdviceCase{
            "UserPoolUnreachable",
            [] { return std::make_exception_ptr(Sdk::UserPool::UserPoolTransportException("timeout")); },
            "Check your internet connection"},
        AdviceCase{"SignInRefused",
                   [] {
                       // The expected phrase names the consent service the player has to turn on,
                       // where advice about the connection would not help.
                       return Wrapped("error refreshing authenticating, authentication init failed.",
                                      Code::Services::Platform::SignInConsentMissing());
                   },
                   "turn on Player sign-in"}),
    [](const auto& tested) { return std::string(tested.param.Name); });

// Compares the weights only with each other, so the numbers can change as long as the order holds:
// installation, storage, sign-in, connection, general. Each neighbouring pair is checked strictly,
// which also rules out ties and settles the order of the pairs further apart.
TEST(ErrorAdviceWeightTest, WhatARestartCannotMendOutranksWhatItCan) {
    auto weight = [](std::exception_ptr e) { return ErrorAdvice::For(e).Weight; };
    const int installation = weight(std::make_exception_ptr(Code::Services::InstallationError("x")));
    const int storage = weight(std::make_exception_ptr(Engine::IoError("x")));
    const int signIn = weight(std::make_exception_ptr(Code::Services::Platform::SignInConsentMissing()));
    const int connection = weight(std::make_exception_ptr(Engine::Net::HttpRequestError("x")));
    const int general = weight(std::make_exception_ptr(Engine::Error("x")));
    EXPECT_GT(installation, storage);
    EXPECT_GT(storage, signIn);
    EXPECT_GT(signIn, connection);
    EXPECT_GT(connection, general);
}

// The finished chain has three links: InstallationError outside, the plain wrapper in the middle,
// IoError inside. Taken alone, the innermost would lead to the advice about storage space, so the
// test shows which of two telling errors decides.
TEST(ErrorAdviceOrderTest, TheOutermostErrorThatTellsWins) {
    // Damaged files inside a missing part: reinstalling is what helps.
    auto error = Wrapped("", Engine::IoError("can't read file A.ui.xml"));
    try {
        try {
            // Makes the stored chain the current exception again, which is what throw_with_nested
            // attaches to the new error.
            std::rethrow_exception(error);
        } catch (...) {
            // Wrapped takes no more than a message for its outer error. Here the outer error must
            // itself be an InstallationError, and throw_with_nested keeps that type catchable.
            std::throw_with_nested(Code::Services::InstallationError("a template is missing"));
        }
    } catch (...) {
        error = std::current_exception();
    }
    EXPECT_NE(ErrorAdvice::For(error).Text.find("Reinstall Tessary"), std::string::npos);
}

} // namespace
