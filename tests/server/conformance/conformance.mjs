// The official AWS SDK for JavaScript user-pool client against the local user pool: every answer must
// parse, and every error must surface under its own exception name.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import https from 'node:https';
import {
  CognitoIdentityProviderClient,
  GlobalSignOutCommand,
  InitiateAuthCommand,
  NotAuthorizedException,
  ResourceNotFoundException,
  RespondToAuthChallengeCommand,
  RevokeTokenCommand,
  SignUpCommand,
  UserNotFoundException,
  UnsupportedTokenTypeException,
  UsernameExistsException,
} from '@aws-sdk/client-cognito-identity-provider';
import { NodeHttpHandler } from '@smithy/node-http-handler';

const port = Number(process.env.BACKEND_PORT);
const domain = process.env.BACKEND_DOMAIN;
const clientId = process.env.BACKEND_CLIENT_ID;

// Every <host>.<domain> reaches the backend on loopback; only its development CA is trusted.
const agent = new https.Agent({
  ca: fs.readFileSync(process.env.BACKEND_CA),
  keepAlive: true,
  lookup: (hostname, options, callback) =>
    options && options.all ? callback(null, [{ address: '127.0.0.1', family: 4 }]) : callback(null, '127.0.0.1', 4),
});

function request(host, method, path, body, headers = {}) {
  return new Promise((resolve, reject) => {
    const req = https.request(
      { host: `${host}.${domain}`, port, method, path, agent, headers: { 'Content-Type': 'application/json', ...headers } },
      (res) => {
        let text = '';
        res.setEncoding('utf8');
        res.on('data', (chunk) => (text += chunk));
        res.on('end', () => resolve({ status: res.statusCode, text }));
      },
    );
    req.on('error', reject);
    req.end(body);
  });
}

const client = new CognitoIdentityProviderClient({
  region: 'eu-west-1',
  endpoint: `https://userpool.${domain}:${port}`,
  requestHandler: new NodeHttpHandler({ httpsAgent: agent }),
  maxAttempts: 1,
});

let passed = 0;
let failed = 0;
async function step(name, body) {
  try {
    await body();
    passed += 1;
    console.log(`ok - ${name}`);
  } catch (error) {
    failed += 1;
    console.log(`not ok - ${name}\n  ${error?.stack ?? error}`);
  }
}

function rejectsAs(promise, type) {
  return assert.rejects(promise, (error) => {
    assert.ok(error instanceof type, `expected ${type.name}, got ${error?.name}: ${error?.message}`);
    assert.equal(error.name, type.name);
    assert.equal(error.$metadata.httpStatusCode, 400);
    assert.equal(typeof error.message, 'string');
    return true;
  });
}

const customAuth = (username) =>
  new InitiateAuthCommand({ ClientId: clientId, AuthFlow: 'CUSTOM_AUTH', AuthParameters: { USERNAME: username } });
const answer = (session, username, token) =>
  new RespondToAuthChallengeCommand({
    ClientId: clientId,
    ChallengeName: 'CUSTOM_CHALLENGE',
    Session: session,
    ChallengeResponses: { USERNAME: username, ANSWER: token },
  });
const refresh = (token) =>
  new InitiateAuthCommand({ ClientId: clientId, AuthFlow: 'REFRESH_TOKEN_AUTH', AuthParameters: { REFRESH_TOKEN: token } });

const identity = await request('identity', 'POST', '/v1/anonymous', '{}');
assert.equal(identity.status, 200, identity.text);
const player = JSON.parse(identity.text);
let result;

await step('unknown user: UserNotFoundException', () => rejectsAs(client.send(customAuth(player.playerId)), UserNotFoundException));

await step('sign-up creates a confirmed user', async () => {
  const signUp = await client.send(new SignUpCommand({ ClientId: clientId, Username: player.playerId, Password: 'x7!Qa?b{' }));
  assert.equal(signUp.UserConfirmed, true);
  assert.match(signUp.UserSub, /^[0-9a-f-]{36}$/);
});

await step('second sign-up: UsernameExistsException', () =>
  rejectsAs(client.send(new SignUpCommand({ ClientId: clientId, Username: player.playerId, Password: 'Abcdefgh' })),
    UsernameExistsException));

await step('wrong answer to the challenge: NotAuthorizedException', async () => {
  const challenge = await client.send(customAuth(player.playerId));
  await rejectsAs(client.send(answer(challenge.Session, player.playerId, 'not-a-token')), NotAuthorizedException);
});

await step('custom login with the identity token', async () => {
  const challenge = await client.send(customAuth(player.playerId));
  assert.equal(challenge.ChallengeName, 'CUSTOM_CHALLENGE');
  assert.equal(typeof challenge.Session, 'string');
  assert.equal(typeof challenge.ChallengeParameters, 'object');
  const reply = await client.send(answer(challenge.Session, player.playerId, player.accessToken));
  result = reply.AuthenticationResult;
  assert.equal(result.TokenType, 'Bearer');
  assert.equal(result.ExpiresIn, 3600);
  for (const token of ['AccessToken', 'IdToken', 'RefreshToken']) {
    assert.equal(typeof result[token], 'string', token);
  }
  const today = await request('selection', 'GET', '/today/', undefined, { Authorization: `Bearer ${result.IdToken}` });
  assert.equal(today.status, 200, today.text);
});

await step('refresh gives fresh tokens without a refresh token', async () => {
  const reply = await client.send(refresh(result.RefreshToken));
  assert.equal(typeof reply.AuthenticationResult.IdToken, 'string');
  assert.equal(reply.AuthenticationResult.TokenType, 'Bearer');
  assert.equal(reply.AuthenticationResult.RefreshToken, undefined);
});

await step('unknown refresh token: NotAuthorizedException', () =>
  rejectsAs(client.send(refresh('not-a-refresh-token')), NotAuthorizedException));

await step('a revoked refresh token and its ID tokens are refused from then on', async () => {
  const refreshed = await client.send(refresh(result.RefreshToken));
  const revoked = await client.send(new RevokeTokenCommand({ ClientId: clientId, Token: result.RefreshToken }));
  assert.equal(typeof revoked.$metadata, 'object');
  await rejectsAs(client.send(refresh(result.RefreshToken)), NotAuthorizedException);
  for (const idToken of [result.IdToken, refreshed.AuthenticationResult.IdToken]) {
    const today = await request('selection', 'GET', '/today/', undefined, { Authorization: `Bearer ${idToken}` });
    assert.equal(today.status, 401, today.text);
  }
  // Again, or an unknown token: no error, nothing told.
  await client.send(new RevokeTokenCommand({ ClientId: clientId, Token: result.RefreshToken }));
});

await step('an ID token given to RevokeToken: UnsupportedTokenTypeException', () =>
  rejectsAs(client.send(new RevokeTokenCommand({ ClientId: clientId, Token: result.IdToken })),
    UnsupportedTokenTypeException));

const logIn = async (identityReply) => {
  const challenge = await client.send(customAuth(identityReply.playerId));
  return (await client.send(answer(challenge.Session, identityReply.playerId, identityReply.accessToken)))
    .AuthenticationResult;
};
const today = (idToken) => request('selection', 'GET', '/today/', undefined, { Authorization: `Bearer ${idToken}` });

await step('global sign-out ends every session of its user and no one else\'s', async () => {
  const first = await logIn(player);
  const second = await logIn(player);
  const otherIdentity = JSON.parse((await request('identity', 'POST', '/v1/anonymous', '{}')).text);
  await client.send(new SignUpCommand({ ClientId: clientId, Username: otherIdentity.playerId, Password: 'x7!Qa?b{' }));
  const other = await logIn(otherIdentity);

  const signedOut = await client.send(new GlobalSignOutCommand({ AccessToken: second.AccessToken }));
  assert.equal(signedOut.$metadata.httpStatusCode, 200);
  for (const tokens of [first, second]) {
    await rejectsAs(client.send(refresh(tokens.RefreshToken)), NotAuthorizedException);
    assert.equal((await today(tokens.IdToken)).status, 401);
    await rejectsAs(client.send(new GlobalSignOutCommand({ AccessToken: tokens.AccessToken })), NotAuthorizedException);
  }
  assert.equal((await today(other.IdToken)).status, 200);
  assert.equal(typeof (await client.send(refresh(other.RefreshToken))).AuthenticationResult.IdToken, 'string');
});

await step('global sign-out with a token that is no access token: NotAuthorizedException', async () => {
  await rejectsAs(client.send(new GlobalSignOutCommand({ AccessToken: 'not-an-access-token' })), NotAuthorizedException);
  await rejectsAs(client.send(new GlobalSignOutCommand({ AccessToken: result.IdToken })), NotAuthorizedException);
});

await step('wrong client id: ResourceNotFoundException', () =>
  rejectsAs(
    client.send(new InitiateAuthCommand({ ClientId: 'othrclient0000000000000000', AuthFlow: 'CUSTOM_AUTH',
      AuthParameters: { USERNAME: player.playerId } })),
    ResourceNotFoundException));

agent.destroy();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
