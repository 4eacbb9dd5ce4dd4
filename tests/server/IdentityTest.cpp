/*
 * Checks anonymous sign-in, session renewal and the published key set through HTTP-style requests.
 * NewPlayer supplies the tokens, and the session tests post them, intact or altered, to
 * /v1/session.
 */
#include "BackendTest.h"

namespace {

using IdentityTest = BackendTest;

TEST_F(IdentityTest, AnonymousSignInMakesANewPlayerEachTime) {
    nlohmann::json first = NewPlayer();
    nlohmann::json second = NewPlayer();
    EXPECT_EQ(first.at("playerId").get<std::string>().size(), 28u);
    EXPECT_NE(first.at("playerId"), second.at("playerId"));
    EXPECT_NE(first.at("sessionToken"), second.at("sessionToken"));
    EXPECT_EQ(first.at("expiresIn"), TokenSeconds);
    EXPECT_FALSE(first.at("accessToken").get<std::string>().empty());
}

TEST_F(IdentityTest, SessionBringsBackTheSamePlayerWithAFreshToken) {
    nlohmann::json player = NewPlayer();
    // RS256 signatures are deterministic, so equal claims would give an equal access token; moving
    // the clock lets time-based claims differ.
    SetClock("2024-03-10T05:00:30Z");
    Reply again =
        Post("identity", "/v1/session", nlohmann::json{{"sessionToken", player.at("sessionToken")}}.dump());
    // Stops here on failure, before an error body is read as a session.
    ASSERT_EQ(again.Status, 200) << again.Body;
    EXPECT_EQ(again.Json().at("playerId"), player.at("playerId"));
    // Renewal doesn't rotate the session token.
    EXPECT_EQ(again.Json().at("sessionToken"), player.at("sessionToken"));
    EXPECT_NE(again.Json().at("accessToken"), player.at("accessToken"));
}

TEST_F(IdentityTest, AnythingButAKnownSessionIs401) {
    nlohmann::json player = NewPlayer();
    std::string token = player.at("sessionToken");
    // Malformed bodies and a wrongly typed token must give 401 too, not 400 or 500. The last case
    // shows that a genuine access token can't stand in for a session token.
    for (const std::string& body : std::vector<std::string>{
             std::string("{}"), std::string(""), std::string("not json"),
             std::string(R"({"sessionToken":""})"), std::string(R"({"sessionToken":42})"),
             nlohmann::json{{"sessionToken", token + "x"}}.dump(),
             nlohmann::json{{"sessionToken", player.at("accessToken")}}.dump()}) {
        EXPECT_EQ(Post("identity", "/v1/session", body).Status, 401) << body;
    }
}

TEST_F(IdentityTest, PublishesItsVerificationKey) {
    Reply keys = Get("identity", "/.well-known/jwks.json");
    ASSERT_EQ(keys.Status, 200);
    // An empty key list makes at(0) throw, which also fails the test.
    EXPECT_EQ(keys.Json().at("keys").at(0).at("alg"), "RS256");
}

} // namespace
