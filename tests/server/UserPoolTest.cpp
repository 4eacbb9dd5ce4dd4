/*
 * Runs the local backend's Cognito-style user pool through sign-up, custom-challenge login,
 * refresh, revocation and global sign-out. The small builders make request bodies, the fixture's
 * UserPool sends them under an operation name, and ExpectError checks a refusal. A login takes two
 * steps: InitiateAuth opens a session for a name, then RespondToAuthChallenge trades that session
 * and the player's identity access token for the pool's tokens. The selection service's /today/
 * page stands as the judge of whether an ID token is still accepted. Expiry is tested by moving
 * the backend's clock, so the order of SetClock calls and requests matters within a test.
 */
#include "BackendTest.h"
#include "Server/Crypto/Crypto.h"

#include <optional>

namespace {

using UserPoolTest = BackendTest;

// Reads the claims without checking the signature, so it shows what a token says and not whether a
// service would accept it. If the middle part does not decode, the result is a JSON null, on which
// a later at() throws and fails the test.
nlohmann::json ClaimsOf(const std::string& jwt) {
    std::size_t first = jwt.find('.');
    std::size_t second = jwt.find('.', first + 1);
    // The payload lies between the two dots. For "h.p.s" first is 1 and second is 3, so substr(2,
    // 1) gives "p".
    auto text = Server::Crypto::Base64UrlDecode(jwt.substr(first + 1, second - first - 1));
    return text ? nlohmann::json::parse(*text) : nlohmann::json();
}

// No ClientId is put in here or in the other builders. Tests that need a wrong one lay it over the
// request through With.
nlohmann::json CustomAuth(const std::string& username) {
    return {{"AuthFlow", "CUSTOM_AUTH"}, {"AuthParameters", {{"USERNAME", username}}}};
}

// The answer is the access token from the identity service, not a password. Session and username
// must belong together, since the pool refuses a session opened for somebody else.
nlohmann::json Answer(const std::string& session, const std::string& username, const std::string& answer) {
    return {{"ChallengeName", "CUSTOM_CHALLENGE"},
            {"Session", session},
            {"ChallengeResponses", {{"USERNAME", username}, {"ANSWER", answer}}}};
}

// Takes the request by value, so the caller's copy stays as it was and can be sent again
// unchanged.
nlohmann::json With(nlohmann::json request, const nlohmann::json& changes) {
    // update replaces whole top-level keys and does not merge below them. A change of
    // ChallengeResponses to an object with USERNAME alone therefore also removes ANSWER, which the
    // missing-answer case relies on.
    request.update(changes);
    return request;
}

// Refresh goes through InitiateAuth like a login does, but it carries no username and gets its
// tokens at once, without a challenge.
nlohmann::json Refresh(const std::string& token) {
    return {{"AuthFlow", "REFRESH_TOKEN_AUTH"}, {"AuthParameters", {{"REFRESH_TOKEN", token}}}};
}

// The error type must stand both in the body's __type and in the x-amzn-ErrorType header, with the
// same text. The status is 400 for each kind of error, even for an unknown user or resource, so
// only the type tells them apart.
void ExpectError(const BackendTest::Reply& reply, const std::string& type, const std::string& what) {
    EXPECT_EQ(reply.Status, 400) << what << ": " << reply.Body;
    auto body = nlohmann::json::parse(reply.Body, nullptr, false);
    EXPECT_EQ(body.value("__type", ""), type) << what << ": " << reply.Body;
    EXPECT_TRUE(body.contains("message")) << what;
    auto header = reply.Headers.find("x-amzn-ErrorType");
    EXPECT_TRUE(header != reply.Headers.end() && header->second == type) << what;
}

// The name is asked for before sign-up, and the UserNotFoundException is what tells a new player's
// client to sign up. After SignUp the very same InitiateAuth request has to give a challenge
// instead.
TEST_F(UserPoolTest, NewPlayerSignsUpThenLogsInWithTheCustomChallenge) {
    nlohmann::json player = NewPlayer();
    std::string name = player.at("playerId");

    Reply unknown = UserPool("InitiateAuth", CustomAuth(name));
    ExpectError(unknown, "UserNotFoundException", "unknown user");
    EXPECT_EQ(unknown.Headers.find("Content-Type")->second, "application/x-amz-json-1.1");

    Reply signUp = UserPool("SignUp", {{"Username", name}, {"Password", "x7!Qa?b{"}});
    ASSERT_EQ(signUp.Status, 200) << signUp.Body;
    EXPECT_EQ(signUp.Json().at("UserConfirmed"), true);
    // Kept for later: the sub claim of the ID token must equal the UserSub that sign-up gave out.
    std::string sub = signUp.Json().at("UserSub");
    // A UUID in text form has 32 hex digits and 4 hyphens, which makes 36 characters.
    EXPECT_EQ(sub.size(), 36u);

    // ASSERT is used for the status because the lines below read fields that an error reply does
    // not have.
    Reply challenge = UserPool("InitiateAuth", CustomAuth(name));
    ASSERT_EQ(challenge.Status, 200) << challenge.Body;
    EXPECT_EQ(challenge.Json().at("ChallengeName"), "CUSTOM_CHALLENGE");
    EXPECT_TRUE(challenge.Json().at("ChallengeParameters").is_object());
    std::string session = challenge.Json().at("Session");
    EXPECT_FALSE(session.empty());

    // The player's accessToken proves who is answering. The password given at sign-up plays no
    // part in this login.
    Reply result = UserPool("RespondToAuthChallenge", Answer(session, name, player.at("accessToken")));
    ASSERT_EQ(result.Status, 200) << result.Body;
    nlohmann::json tokens = result.Json().at("AuthenticationResult");
    EXPECT_EQ(tokens.at("TokenType"), "Bearer");
    EXPECT_EQ(tokens.at("ExpiresIn"), TokenSeconds);
    EXPECT_FALSE(tokens.at("AccessToken").get<std::string>().empty());
    EXPECT_FALSE(tokens.at("RefreshToken").get<std::string>().empty());

    // The claims tie the token to this user, this client and this pool. The token_use claim sets
    // it apart from an access token, which other tests show is not interchangeable with it.
    nlohmann::json id = ClaimsOf(tokens.at("IdToken"));
    EXPECT_EQ(id.at("sub"), sub);
    EXPECT_EQ(id.at("cognito:username"), name);
    EXPECT_EQ(id.at("aud"), _options.ClientId);
    EXPECT_EQ(id.at("iss"), _backend->UserPoolIssuer());
    EXPECT_EQ(id.at("token_use"), "id");
    // The lifetime inside the token must agree with the ExpiresIn told to the client, or a client
    // would plan its refresh for the wrong moment.
    EXPECT_EQ(id.at("exp").get<long long>() - id.at("iat").get<long long>(), TokenSeconds);
    // Reading claims proves nothing about the signature, so the token is also shown to another
    // service, which has to accept it.
    EXPECT_EQ(Get("selection", "/today/", Bearer(tokens.at("IdToken"))).Status, 200);
}

TEST_F(UserPoolTest, ReturningPlayerLogsInWithoutSigningUp) {
    nlohmann::json player = NewPlayer();
    // This first login leaves the user in the pool. No SignUp is sent after it, so the second
    // login works only if the pool still knows the name.
    LogIn(player);
    // Next launch: same installation, fresh identity token.
    SetClock("2024-03-11T09:00:00Z");
    // The access token from the first launch is more than a day old by now and long expired. The
    // identity service gives a new one for the sessionToken, which outlives it.
    Reply identity =
        Post("identity", "/v1/session", nlohmann::json{{"sessionToken", player.at("sessionToken")}}.dump());
    ASSERT_EQ(identity.Status, 200);
    std::string name = player.at("playerId");
    Reply challenge = UserPool("InitiateAuth", CustomAuth(name));
    ASSERT_EQ(challenge.Status, 200) << challenge.Body;
    Reply result = UserPool("RespondToAuthChallenge",
                            Answer(challenge.Json().at("Session"), name, identity.Json().at("accessToken")));
    ASSERT_EQ(result.Status, 200) << result.Body;
    EXPECT_EQ(
        Get("selection", "/today/", Bearer(result.Json().at("AuthenticationResult").at("IdToken"))).Status,
        200);
}

TEST_F(UserPoolTest, RefreshGivesFreshTokensButNoNewRefreshToken) {
    // By the expiry noted below, these tokens are issued at 04:59:59 and live 60 seconds.
    Tokens tokens = LogIn(NewPlayer());
    // The refresh happens 31 seconds into the old token's life, so the new ID token should last
    // until 05:01:30. That leaves a gap after 05:00:59 in which only the new one is good.
    SetClock("2024-03-10T05:00:30Z");
    Reply refreshed = UserPool("InitiateAuth", Refresh(tokens.RefreshToken));
    ASSERT_EQ(refreshed.Status, 200) << refreshed.Body;
    nlohmann::json result = refreshed.Json().at("AuthenticationResult");
    // The client has to keep the refresh token it already holds, because the reply does not repeat
    // or replace it.
    EXPECT_FALSE(result.contains("RefreshToken"));
    EXPECT_EQ(result.at("TokenType"), "Bearer");
    EXPECT_NE(result.at("IdToken"), tokens.IdToken);
    // The token is a new one, but it must still name the same user.
    EXPECT_EQ(ClaimsOf(result.at("IdToken")).at("sub"), ClaimsOf(tokens.IdToken).at("sub"));
    // The old ID token runs out at 05:00:59; the refreshed one lives on.
    SetClock("2024-03-10T05:01:10Z");
    // At 05:01:10 the old token is 11 seconds past its end and the refreshed one has 20 seconds
    // left.
    EXPECT_EQ(Get("selection", "/today/", Bearer(tokens.IdToken)).Status, 401);
    EXPECT_EQ(Get("selection", "/today/", Bearer(result.at("IdToken"))).Status, 200);
    // The refresh token can be used again.
    EXPECT_EQ(UserPool("InitiateAuth", Refresh(tokens.RefreshToken)).Status, 200);
}

// Each request is meant to be right except for one thing, so the error type shows which check
// refused it. Missing or unsuitable values give InvalidParameterException, values of the wrong
// JSON type give SerializationException, and proofs that do not hold give NotAuthorizedException.
TEST_F(UserPoolTest, EveryFaultHasItsCognitoError) {
    nlohmann::json alice = NewPlayer();
    nlohmann::json bob = NewPlayer();
    Tokens aliceTokens = LogIn(alice);
    // Bob is logged in too, so that his name can open a real session and the mismatch with Alice's
    // name is the only fault in that case.
    LogIn(bob);
    std::string name = alice.at("playerId");
    std::string bobName = bob.at("playerId");
    // Opens a new session on each call, so no case spends the session of another. A reply without
    // a Session yields an empty string here, and the case that uses it then runs with that.
    auto sessionFor = [&](const std::string& user) {
        return UserPool("InitiateAuth", CustomAuth(user)).Json().value("Session", "");
    };
    // This session is spent by a login that succeeds. Sending it again with the same good answer
    // shows that success closes a session as well.
    std::string usedSession = sessionFor(name);
    ASSERT_EQ(UserPool("RespondToAuthChallenge", Answer(usedSession, name, alice.at("accessToken"))).Status,
              200);
    nlohmann::json otherClient = {{"ClientId", "othrclient0000000000000000"}};

    struct Case {
        const char* What;
        std::string Operation;
        nlohmann::json Request;
        const char* Type;
    };
    // The sessions are opened while this list is built, before the first case is sent, so several
    // for one user are open side by side. The sign-ups for "someone" are all refused, so the name
    // stays free from case to case. The short non-ASCII password has six bytes but three
    // characters, and so it is refused only if characters are counted.
    std::vector<Case> cases = {
        {"sign-up of an existing user",
         "SignUp",
         {{"Username", name}, {"Password", "Abcdefgh"}},
         "UsernameExistsException"},
        {"sign-up with a short password",
         "SignUp",
         {{"Username", "someone"}, {"Password", "abc"}},
         "InvalidPasswordException"},
        {"sign-up with three characters in six bytes",
         "SignUp",
         {{"Username", "someone"}, {"Password", "\xc3\xa9\xc3\xa9\xc3\xa9"}},
         "InvalidPasswordException"},
        {"sign-up without a password", "SignUp", {{"Username", "someone"}}, "InvalidParameterException"},
        {"wrong client on SignUp",
         "SignUp",
         {{"Username", "someone"}, {"Password", "Abcdefgh"}, {"ClientId", "x"}},
         "ResourceNotFoundException"},
        {"wrong client on InitiateAuth", "InitiateAuth", With(CustomAuth(name), otherClient),
         "ResourceNotFoundException"},
        {"wrong client on RespondToAuthChallenge", "RespondToAuthChallenge",
         With(Answer(sessionFor(name), name, alice.at("accessToken")), otherClient),
         "ResourceNotFoundException"},
        {"answer of another player", "RespondToAuthChallenge",
         Answer(sessionFor(name), name, bob.at("accessToken")), "NotAuthorizedException"},
        {"answer that is no token", "RespondToAuthChallenge", Answer(sessionFor(name), name, "password"),
         "NotAuthorizedException"},
        {"answer with the pool's own ID token", "RespondToAuthChallenge",
         Answer(sessionFor(name), name, aliceTokens.IdToken), "NotAuthorizedException"},
        {"session of another user", "RespondToAuthChallenge",
         Answer(sessionFor(bobName), name, alice.at("accessToken")), "NotAuthorizedException"},
        {"session used before", "RespondToAuthChallenge", Answer(usedSession, name, alice.at("accessToken")),
         "NotAuthorizedException"},
        {"made-up session", "RespondToAuthChallenge",
         Answer("AYABeNotASession", name, alice.at("accessToken")), "NotAuthorizedException"},
        {"another challenge", "RespondToAuthChallenge",
         With(Answer(sessionFor(name), name, alice.at("accessToken")), {{"ChallengeName", "SMS_MFA"}}),
         "InvalidParameterException"},
        {"unknown refresh token", "InitiateAuth", Refresh("not-a-refresh-token"), "NotAuthorizedException"},
        {"ID token as refresh token", "InitiateAuth", Refresh(aliceTokens.IdToken), "NotAuthorizedException"},
        {"flow the client does not allow",
         "InitiateAuth",
         {{"AuthFlow", "USER_PASSWORD_AUTH"}, {"AuthParameters", {{"USERNAME", name}, {"PASSWORD", "x"}}}},
         "InvalidParameterException"},
        {"custom flow without USERNAME",
         "InitiateAuth",
         {{"AuthFlow", "CUSTOM_AUTH"}},
         "InvalidParameterException"},
        {"parameters that are not strings",
         "InitiateAuth",
         {{"AuthFlow", "CUSTOM_AUTH"}, {"AuthParameters", {{"USERNAME", 5}}}},
         "SerializationException"},
        {"unknown operation", "AdminDeleteUser", {{"Username", name}}, "UnknownOperationException"},
    };
    for (const Case& c : cases) {
        ExpectError(UserPool(c.Operation, c.Request), c.Type, c.What);
    }

    // These three bypass the UserPool helper because they need a raw body or a missing header. The
    // target is a valid operation, so in the first two only the body can be at fault.
    httplib::Headers target = {{"X-Amz-Target", "AWSCognitoIdentityProviderService.InitiateAuth"}};
    ExpectError(Post("userpool", "/", "{\"ClientId\":", "application/x-amz-json-1.1", target),
                "SerializationException", "malformed JSON");
    // An empty array is well-formed JSON, so this reaches a later check than the broken text above
    // but gets the same error.
    ExpectError(Post("userpool", "/", "[]", "application/x-amz-json-1.1", target), "SerializationException",
                "JSON that is no object");
    // The body is complete, ClientId included. The operation is named only in the X-Amz-Target
    // header, so without it the pool cannot tell what is asked.
    ExpectError(Post("userpool", "/", With(CustomAuth(name), {{"ClientId", _options.ClientId}}).dump(),
                     "application/x-amz-json-1.1", {}),
                "UnknownOperationException", "no X-Amz-Target");
}

// Three lifetimes are passed in turn, each time with the other proofs still good, so that only the
// one under test can cause the refusal.
TEST_F(UserPoolTest, SessionsIdentityTokensAndRefreshTokensRunOut) {
    nlohmann::json player = NewPlayer();
    Tokens tokens = LogIn(player);
    std::string name = player.at("playerId");

    // A session lives three minutes.
    std::string session = UserPool("InitiateAuth", CustomAuth(name)).Json().at("Session");
    // The session dates from 04:59:59 and is now 3 minutes and 1 second old.
    SetClock("2024-03-10T05:03:00Z");
    // The identity token is renewed at the new time, since the old one has expired too and would
    // hide the reason.
    Reply fresh =
        Post("identity", "/v1/session", nlohmann::json{{"sessionToken", player.at("sessionToken")}}.dump());
    ExpectError(UserPool("RespondToAuthChallenge", Answer(session, name, fresh.Json().at("accessToken"))),
                "NotAuthorizedException", "expired session");

    // An identity token lives 60 seconds here.
    session = UserPool("InitiateAuth", CustomAuth(name)).Json().at("Session");
    // The identity token from 05:03:00 ended at 05:04:00, one second ago. The session opened at
    // the same time is only 61 seconds old and would still do.
    SetClock("2024-03-10T05:04:01Z");
    ExpectError(UserPool("RespondToAuthChallenge", Answer(session, name, fresh.Json().at("accessToken"))),
                "NotAuthorizedException", "expired identity token");

    // A refresh token lives 30 days.
    SetClock("2024-04-08T04:59:00Z");
    // The token from 10 March is just under 29 days old here. Using it does not extend its life,
    // as the next step shows.
    EXPECT_EQ(UserPool("InitiateAuth", Refresh(tokens.RefreshToken)).Status, 200);
    // Thirty days from 2024-03-10T04:59:59 end at 2024-04-09T04:59:59, so this is one second too
    // late.
    SetClock("2024-04-09T05:00:00Z");
    ExpectError(UserPool("InitiateAuth", Refresh(tokens.RefreshToken)), "NotAuthorizedException",
                "expired refresh token");
}

// The limit is 128 characters whatever their size in bytes: 128 two-byte characters are 256 bytes
// and pass, one more is refused.
TEST_F(UserPoolTest, UsernamesAreCountedInCharactersAndHoldNoControlCharacter) {
    auto repeated = [](const std::string& text, int count) {
        std::string out;
        for (int i = 0; i < count; ++i) {
            out += text;
        }
        return out;
    };
    struct Case {
        const char* Name;
        std::string Username;
        bool Accepted;
    };
    // The C1 control is two bytes in UTF-8, and neither is a control character by itself, so the
    // check has to look at decoded characters. Its literal is split because a hex escape takes in
    // all hex digits that follow, and "b" is one.
    const Case cases[] = {
        {"128 two-byte characters", repeated("\xc3\xa9", 128), true},
        {"129 two-byte characters", repeated("\xc3\xa9", 129), false},
        {"C0 control", "a\x01b", false},
        {"line feed", "a\nb", false},
        {"DEL", "a\x7f", false},
        {"C1 control",
         "a\xc2\x85"
         "b",
         false},
    };
    for (const Case& c : cases) {
        Reply reply = UserPool("SignUp", {{"Username", c.Username}, {"Password", "x7!Qa?b{"}});
        if (c.Accepted) {
            EXPECT_EQ(reply.Status, 200) << c.Name << ": " << reply.Body;
        } else {
            ExpectError(reply, "InvalidParameterException", c.Name);
        }
    }
    // Passwords too are counted in characters: six of two bytes each are six (three are refused above).
    EXPECT_EQ(UserPool("SignUp", {{"Username", "accented"}, {"Password", repeated("\xc3\xa9", 6)}}).Status,
              200);
}

// Revoking a refresh token ends one login: the token itself, the ID token issued with it and the
// ID tokens later refreshed from it. The clock is not moved, so expiry cannot explain the
// refusals.
TEST_F(UserPoolTest, ARevokedRefreshTokenAndItsTokensAreRefusedFromThenOn) {
    nlohmann::json player = NewPlayer();
    Tokens revoked = LogIn(player);
    // A second login of the same player, used to show that revocation goes by login and not by
    // user.
    Tokens kept = LogIn(player);
    Reply refreshed = UserPool("InitiateAuth", Refresh(revoked.RefreshToken));
    ASSERT_EQ(refreshed.Status, 200) << refreshed.Body;
    std::string refreshedId = refreshed.Json().at("AuthenticationResult").at("IdToken");
    // The service must have accepted this token once before the revocation. Otherwise the 401
    // below would not show that an earlier acceptance is overruled.
    ASSERT_EQ(Get("selection", "/today/", Bearer(refreshedId)).Status, 200); // remembered as verified

    Reply revoke = UserPool("RevokeToken", {{"Token", revoked.RefreshToken}});
    ASSERT_EQ(revoke.Status, 200) << revoke.Body;
    EXPECT_EQ(revoke.Json(), nlohmann::json::object());
    ExpectError(UserPool("InitiateAuth", Refresh(revoked.RefreshToken)), "NotAuthorizedException",
                "refresh with a revoked token");
    // This token was not shown to the service before, while refreshedId was. Both ways in must end
    // in a refusal.
    EXPECT_EQ(Get("selection", "/today/", Bearer(revoked.IdToken)).Status, 401);
    EXPECT_EQ(Get("selection", "/today/", Bearer(refreshedId)).Status, 401);
    // The player's other login is untouched.
    EXPECT_EQ(Get("selection", "/today/", Bearer(kept.IdToken)).Status, 200);
    EXPECT_EQ(UserPool("InitiateAuth", Refresh(kept.RefreshToken)).Status, 200);

    // Again, or a token never issued: no error, so the answer tells nothing.
    EXPECT_EQ(UserPool("RevokeToken", {{"Token", revoked.RefreshToken}}).Status, 200);
    EXPECT_EQ(UserPool("RevokeToken", {{"Token", "never-issued"}}).Status, 200);
    // A token of the wrong kind does get an error, unlike one that is unknown or already revoked.
    ExpectError(UserPool("RevokeToken", {{"Token", kept.IdToken}}), "UnsupportedTokenTypeException",
                "an ID token");
    ExpectError(UserPool("RevokeToken", nlohmann::json::object()), "InvalidParameterException", "no token");
    // The token is real but the client is not its own. The request must leave it alone, and the
    // kept login is indeed still accepted after the restart.
    ExpectError(UserPool("RevokeToken", {{"Token", kept.RefreshToken}, {"ClientId", "x"}}),
                "ResourceNotFoundException", "another client");

    // Revocations have to outlive the process. Were they held in memory alone, the ID token would
    // be accepted again here, because it has not expired.
    Restart();
    EXPECT_EQ(Get("selection", "/today/", Bearer(revoked.IdToken)).Status, 401)
        << "a restart forgets nothing";
    EXPECT_EQ(Get("selection", "/today/", Bearer(kept.IdToken)).Status, 200);
}

TEST_F(UserPoolTest, GlobalSignOutEndsEverySessionOfItsUserAndNoOneElses) {
    nlohmann::json player = NewPlayer();
    Tokens first = LogIn(player);
    Tokens second = LogIn(player);
    // Another player's login is the control: it must come through both the sign-out and the
    // restart.
    Tokens other = LogIn(NewPlayer());
    // Gives the first login a refreshed ID token, so that the sign-out is also tested on tokens
    // that did not come straight from a login.
    Reply refreshed = UserPool("InitiateAuth", Refresh(first.RefreshToken));
    ASSERT_EQ(refreshed.Status, 200) << refreshed.Body;
    std::string refreshedId = refreshed.Json().at("AuthenticationResult").at("IdToken");
    // Accepted once now, so that the later 401 also covers a token the service has already seen.
    ASSERT_EQ(Get("selection", "/today/", Bearer(first.IdToken)).Status, 200); // remembered as verified

    // The pool API sends no ClientId here: the access token names the client.
    Reply signOut = Post("userpool", "/", nlohmann::json{{"AccessToken", second.AccessToken}}.dump(),
                         "application/x-amz-json-1.1",
                         {{"X-Amz-Target", "AWSCognitoIdentityProviderService.GlobalSignOut"}});
    ASSERT_EQ(signOut.Status, 200) << signOut.Body;
    EXPECT_EQ(signOut.Json(), nlohmann::json::object());

    // Run once after the sign-out and once after the restart, with the same demands. The access
    // token sent belonged to the second login, so refusals for the first show that the whole user
    // is signed out.
    auto expectSignedOut = [&](const char* when) {
        for (const Tokens* tokens : {&first, &second}) {
            ExpectError(UserPool("InitiateAuth", Refresh(tokens->RefreshToken)), "NotAuthorizedException",
                        std::string("refresh ") + when);
            EXPECT_EQ(Get("selection", "/today/", Bearer(tokens->IdToken)).Status, 401) << when;
            ExpectError(UserPool("GlobalSignOut", {{"AccessToken", tokens->AccessToken}}),
                        "NotAuthorizedException", std::string("a revoked access token ") + when);
        }
        EXPECT_EQ(Get("selection", "/today/", Bearer(refreshedId)).Status, 401) << when;
        EXPECT_EQ(Get("selection", "/today/", Bearer(other.IdToken)).Status, 200) << when;
        EXPECT_EQ(UserPool("InitiateAuth", Refresh(other.RefreshToken)).Status, 200) << when;
    };
    expectSignedOut("after the sign-out");

    // Signed out is not locked out: the next login works.
    Tokens again = LogIn(player);
    EXPECT_EQ(Get("selection", "/today/", Bearer(again.IdToken)).Status, 200);

    Restart();
    expectSignedOut("after a restart");
    EXPECT_EQ(Get("selection", "/today/", Bearer(again.IdToken)).Status, 200);
    EXPECT_EQ(UserPool("InitiateAuth", Refresh(again.RefreshToken)).Status, 200);
}

// Sign-out acts on whoever the access token names, so a token must be proven before its name is
// used. The refresh calls at the end confirm that neither player was signed out on the way.
TEST_F(UserPoolTest, GlobalSignOutRefusesATokenItCannotTrustAndSignsNoOneOut) {
    nlohmann::json player = NewPlayer();
    Tokens tokens = LogIn(player);
    Tokens other = LogIn(NewPlayer());
    // The access token's claims with another user's name, under the original signature.
    std::size_t first = tokens.AccessToken.find('.');
    std::size_t second = tokens.AccessToken.find('.', first + 1);
    nlohmann::json claims = ClaimsOf(tokens.AccessToken);
    claims["username"] = ClaimsOf(other.AccessToken).at("username");
    // The first piece keeps the first dot and the last piece starts at the second, so "h.p.s"
    // becomes "h.", the new payload and ".s".
    std::string forged = tokens.AccessToken.substr(0, first + 1) +
                         Server::Crypto::Base64UrlEncode(claims.dump()) + tokens.AccessToken.substr(second);
    std::string badSignature = tokens.AccessToken;
    // Picks 'B' when the last character is already 'A', so the text differs from the original in
    // either case.
    badSignature.back() = badSignature.back() == 'A' ? 'B' : 'A';

    // The last three are genuine tokens, but of another kind or from another issuer. A valid
    // signature alone is therefore not enough.
    const std::pair<const char*, nlohmann::json> refused[] = {
        {"another user's name under this signature", {{"AccessToken", forged}}},
        {"an altered signature", {{"AccessToken", badSignature}}},
        {"an ID token", {{"AccessToken", tokens.IdToken}}},
        {"a refresh token", {{"AccessToken", tokens.RefreshToken}}},
        {"the identity service's access token", {{"AccessToken", player.at("accessToken")}}},
    };
    for (const auto& [what, request] : refused) {
        ExpectError(UserPool("GlobalSignOut", request), "NotAuthorizedException", what);
    }
    ExpectError(UserPool("GlobalSignOut", nlohmann::json::object()), "InvalidParameterException", "no token");
    // Tokens live 60 seconds here.
    SetClock("2024-03-10T05:01:30Z");
    // The same token is genuine and unaltered but 91 seconds old. The message has to say
    // "expired", which sets this refusal apart from the others of the same type.
    Reply expired = UserPool("GlobalSignOut", {{"AccessToken", tokens.AccessToken}});
    ExpectError(expired, "NotAuthorizedException", "an expired access token");
    EXPECT_NE(expired.Body.find("expired"), std::string::npos) << expired.Body;

    // Refresh tokens are used for this check because the 60-second ID tokens have run out by now.
    for (const Tokens* kept : {&tokens, &other}) {
        EXPECT_EQ(UserPool("InitiateAuth", Refresh(kept->RefreshToken)).Status, 200);
    }
}

// A session allows a single try, whether it succeeds or not. Without that, one session could be
// used to try answer after answer.
TEST_F(UserPoolTest, AFailedAnswerUsesUpTheChallengeSession) {
    nlohmann::json player = NewPlayer();
    std::string name = player.at("playerId");
    ASSERT_EQ(UserPool("SignUp", {{"Username", name}, {"Password", "x7!Qa?b{"}}).Status, 200);
    const std::pair<const char*, nlohmann::json> failures[] = {
        {"wrong challenge name", {{"ChallengeName", "PASSWORD_VERIFIER"}}},
        {"missing answer", {{"ChallengeResponses", {{"USERNAME", name}}}}},
    };
    for (const auto& [what, change] : failures) {
        // A new session for each failure, since the one before is spent.
        std::string session = UserPool("InitiateAuth", CustomAuth(name)).Json().at("Session");
        nlohmann::json answer = Answer(session, name, player.at("accessToken"));
        ExpectError(UserPool("RespondToAuthChallenge", With(answer, change)), "InvalidParameterException",
                    what);
        // The same session with the untouched, correct answer. It would log the player in on an
        // unused session, so the refusal shows that the faulty try used it up, and the error type
        // changes accordingly.
        ExpectError(UserPool("RespondToAuthChallenge", answer), "NotAuthorizedException", what);
    }
}

} // namespace
