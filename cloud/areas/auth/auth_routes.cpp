// Sign-in: the proof-key exchange for the app (/auth/desktop/start and /exchange), the pages a
// person sees in the browser (e-mail, one-time code by mail, consent), registration, logout
// and /auth/config. A sign-in ("login") moves through: started -> mailed -> verified ->
// allowed or denied -> exchanged. Every code is stored only as a hash and used once.
#include <regex>

#include "areas/auth/access.h"
#include "areas/auth/account_assets.h"
#include "areas/auth/auth_pages.h"
#include "core/area.h"
#include "core/crypto.h"
#include "core/text.h"

namespace murra::cloud {

// Two schema steps for the "auth" area, applied in version order: step 1 creates the logins table,
// and step 2 adds hub_write with a default of 1 (read and change). The created_at index serves the
// age-based DELETE that each /auth/desktop/start runs.
std::vector<Migration> authMigrations() {
  return {{"auth", 1, R"SQL(
CREATE TABLE logins (
  id TEXT PRIMARY KEY,
  challenge TEXT NOT NULL,
  return_to TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  state TEXT NOT NULL DEFAULT 'started',
  email TEXT,
  person_id TEXT,
  mail_code_hash TEXT,
  mail_code_expires INTEGER,
  mail_code_tries INTEGER NOT NULL DEFAULT 0,
  consent_hash TEXT,
  auth_code_hash TEXT,
  auth_code_expires INTEGER
);
CREATE INDEX logins_by_age ON logins (created_at);
)SQL"},
          // The access chosen on the consent page, handed to the session at the exchange.
          {"auth", 2, R"SQL(
ALTER TABLE logins ADD COLUMN hub_write INTEGER NOT NULL DEFAULT 1;
)SQL"}};
}

namespace {

// A limit on wrong guesses for one mailed code. mailCode resets mail_code_tries to 0, so a newly
// mailed code starts with five tries again.
constexpr int kMaxTriesPerCode = 5;

// One row of the logins table in memory. The three timestamps are in the same milliseconds as
// s.now(), and each *Hash field holds only secretHash of a code or token, never the code itself.
struct Login {
  std::string id, challenge, returnTo, state, email, personId, mailCodeHash, consentHash,
      authCodeHash;
  int64_t createdAt = 0, mailCodeExpires = 0, authCodeExpires = 0, mailCodeTries = 0;
  bool hubWrite = true;
};

// Rejects an empty or oversized id before any query, so an absent form field or query value just
// yields nullopt. The SELECT column order must match the indices read below: 0 to 8 are text and 9
// to 13 are integers.
std::optional<Login> loadLogin(Services& s, const std::string& id) {
  if (id.empty() || id.size() > 64) return std::nullopt;
  auto row = s.db->queryOne(
      "SELECT id, challenge, return_to, state, email, person_id, mail_code_hash, consent_hash,"
      " auth_code_hash, created_at, mail_code_expires, auth_code_expires, mail_code_tries,"
      " hub_write FROM logins WHERE id = ?",
      {id});
  if (!row) return std::nullopt;
  Login l;
  l.id = row->text(0);
  l.challenge = row->text(1);
  l.returnTo = row->text(2);
  l.state = row->text(3);
  l.email = row->text(4);
  l.personId = row->text(5);
  l.mailCodeHash = row->text(6);
  l.consentHash = row->text(7);
  l.authCodeHash = row->text(8);
  l.createdAt = row->integer(9);
  l.mailCodeExpires = row->integer(10);
  l.authCodeExpires = row->integer(11);
  l.mailCodeTries = row->integer(12);
  // Any nonzero stored value counts as write access. Rows from before step 2 got the column
  // default of 1.
  l.hubWrite = row->integer(13) != 0;
  return l;
}

// Checks only the alphabet (letters, digits, '-', '_'). An empty string passes, so the length
// check at the caller is what rejects it.
bool isBase64Url(const std::string& text) {
  for (unsigned char c : text) {
    if (!std::isalnum(c) && c != '-' && c != '_') return false;
  }
  return true;
}

// The origins whose "/auth/done" may receive a browser sign-in: the cloud's own (both loopback
// spellings) and the configured front-end origins.
std::vector<std::string> browserOrigins(Services& s) {
  std::vector<std::string> origins{s.publicUrl};
  const std::string loopback = "http://127.0.0.1:";
  if (s.publicUrl.rfind(loopback, 0) == 0) {
    origins.push_back("http://localhost:" + s.publicUrl.substr(loopback.size()));
  }
  for (const auto& origin : s.settings.allowOrigins) {
    // Configured origins without an http or https scheme, such as "*", are skipped, so they can
    // never form a return address.
    if (origin.rfind("http://", 0) == 0 || origin.rfind("https://", 0) == 0) {
      origins.push_back(origin);
    }
  }
  return origins;
}

bool acceptableReturn(Services& s, const std::string& returnTo) {
  static const std::regex kLoopback(R"(^http://127\.0\.0\.1:([1-9][0-9]{0,4})/callback$)");
  std::smatch m;
  if (std::regex_match(returnTo, m, kLoopback)) return std::stol(m[1].str()) <= 65535;
  for (const auto& origin : browserOrigins(s)) {
    if (returnTo == origin + "/auth/done") return true;
  }
  return false;
}

// Rate-limit keys per client address use this value, so every limiter prefix ("start:",
// "tries-addr:") counts per address as the request reports it.
std::string clientKey(const Request& r) { return r.clientAddress; }

// Uses <=, so a login is still alive at exactly loginSeconds. With loginSeconds = 600, a login
// created at t is alive until t + 600000 ms.
bool loginAlive(Services& s, const Login& l) {
  return s.now() - l.createdAt <= int64_t{s.settings.loginSeconds} * 1000;
}

// Returned as a string, so leading zeros survive: an 8-digit code may be "00412345".
std::string digits(std::size_t n) { return randomFrom("0123456789", n); }

std::string withQuery(const std::string& base, const std::string& query) {
  return base + (base.find('?') == std::string::npos ? "?" : "&") + query;
}

// ---- pages ----

// The language switch of a sign-in step: it submits the step's form to /auth/language, so the
// step, its pending sign-in and what was typed stay.
LanguageSwitch stepSwitch(const std::string& step, const std::string& loginId) {
  // The form id "signin-" + step must equal the id of the step's form: signin-email,
  // signin-unknown, signin-code or signin-consent. /auth/language reads step from the query and
  // the other fields from that form.
  return {"/auth/login", "login=" + urlEncode(loginId), "signin-" + step,
          "/auth/language?step=" + step};
}

const Bilingual kSignInTitle{"Bei Murra anmelden", "Sign in to Murra"};
const Bilingual kExpired{
    "Diese Anmeldung ist abgelaufen oder unbekannt. Starte sie in der App noch einmal.",
    "This sign-in has expired or is unknown. Start it again in the app."};
const Bilingual kTooMany{
    "Zu viele Versuche hintereinander. Warte ein paar Minuten und versuch es dann noch einmal.",
    "Too many attempts in a row. Wait a few minutes, then try again."};

// The text is HTML-escaped here, so callers pass plain text. The page's own path with an empty
// query is handed on for the page's language links.
Response messagePage(const Request& r, const std::string& lang, const Bilingual& title,
                     const std::string& text, int status) {
  return pageResponse(lang, title.in(lang), "<p role=\"alert\">" + htmlEscape(text) + "</p>",
                      r.path, "", status);
}

// The hidden login and lang fields carry the pending sign-in into POST /auth/login. The typed
// address is escaped before it goes back into the value attribute.
Response emailForm(const Request& /*request*/, const std::string& lang, const std::string& loginId,
                   const std::string& email, const std::string& error, int status = 200) {
  std::string body;
  body += "<p>" +
          Bilingual{
              "Melde dich mit deinem Orvex-Konto an: mit einem Code per E-Mail, ohne "
              "Passwort.",
              "Sign in with your Orvex account: with a code by email, no password."}
              .in(lang) +
          "</p>";
  if (!error.empty())
    body += "<p class=\"acct__error\" role=\"alert\">" + htmlEscape(error) + "</p>";
  body +=
      "<form id=\"signin-email\" method=\"post\" action=\"/auth/login\">"
      "<input type=\"hidden\" name=\"login\" value=\"" +
      htmlEscape(loginId) + "\"><input type=\"hidden\" name=\"lang\" value=\"" + lang +
      "\"><div class=\"m-field\"><label class=\"m-field__label\" for=\"email\">" +
      Bilingual{"E-Mail-Adresse", "Email address"}.in(lang) +
      "</label><input class=\"m-input\" id=\"email\" name=\"email\" type=\"email\" required "
      "autocomplete=\"email\" autofocus value=\"" +
      htmlEscape(email) +
      "\"></div><div class=\"acct__actions\"><button type=\"submit\" class=\"m-btn m-btn--primary "
      "m-btn--lg m-btn--block\" >" +
      Bilingual{"Code senden", "Send code"}.in(lang) + "</button></div></form>";
  // The register link carries the login id, so registering can continue this sign-in (see POST
  // /auth/register).
  body +=
      "<p class=\"acct__note\"><a href=\"/auth/register?login=" + urlEncode(loginId) +
      "&amp;lang=" + lang + "\">" +
      Bilingual{"Noch kein Orvex-Konto? Jetzt erstellen", "No Orvex account yet? Create one"}.in(
          lang) +
      "</a></p>";
  return pageResponse(lang, kSignInTitle.in(lang), body, stepSwitch("email", loginId), status);
}

// An address without an account: register with it, or try another. Its hidden form carries
// the address only for the language switch.
Response noAccountPage(const std::string& lang, const std::string& loginId,
                       const std::string& email) {
  // Answers 404. The hidden signin-unknown form exists so the language switch can resend the
  // address, and /auth/language then checks again whether an account exists.
  std::string body =
      "<p role=\"alert\">" +
      Bilingual{"Zu dieser Adresse gibt es noch kein Orvex-Konto.",
                "There is no Orvex account for this address yet."}
          .in(lang) +
      "</p><p class=\"acct__links\"><a href=\"/auth/register?login=" + urlEncode(loginId) +
      "&amp;email=" + urlEncode(email) + "&amp;lang=" + lang + "\">" +
      Bilingual{"Konto erstellen", "Create an account"}.in(lang) +
      "</a><a href=\"/auth/login?login=" + urlEncode(loginId) + "&amp;lang=" + lang + "\">" +
      Bilingual{"Andere Adresse", "Another address"}.in(lang) +
      "</a></p><form id=\"signin-unknown\" method=\"post\" hidden><input type=\"hidden\" "
      "name=\"login\" value=\"" +
      htmlEscape(loginId) + "\"><input type=\"hidden\" name=\"email\" value=\"" +
      htmlEscape(email) + "\"></form>";
  return pageResponse(lang, kSignInTitle.in(lang), body, stepSwitch("unknown", loginId), 404);
}

// typed refills the code field after a language switch. It is cut to 16 characters to match the
// input's maxlength.
Response codeForm(Services& s, const std::string& lang, const std::string& loginId,
                  const std::string& email, const std::string& error, int status = 200,
                  const std::string& typed = {}) {
  std::string body;
  body += "<p>" +
          htmlEscape(lang == "en" ? "We sent a sign-in code to " + email + "."
                                  : "Wir haben einen Anmeldecode an " + email + " geschickt.") +
          "</p>";
  // Names the outbox folder, since in this setup the code is read from the saved message rather
  // than from a real mailbox.
  body += "<p class=\"acct__note\">" +
          htmlEscape(lang == "en"
                         ? "This local Murra Cloud sends no real email: the message is saved "
                           "in the folder " +
                               s.outbox.folder() + " and the cloud's log names the file."
                         : "Diese lokale Murra Cloud verschickt keine echten E-Mails: die "
                           "Nachricht liegt im Ordner " +
                               s.outbox.folder() + ", das Protokoll der Cloud nennt die Datei.") +
          "</p>";
  if (!error.empty())
    body += "<p class=\"acct__error\" role=\"alert\">" + htmlEscape(error) + "</p>";
  body +=
      "<form id=\"signin-code\" method=\"post\" action=\"/auth/code\"><input type=\"hidden\" "
      "name=\"login\" "
      "value=\"" +
      htmlEscape(loginId) + "\"><input type=\"hidden\" name=\"lang\" value=\"" + lang +
      "\"><div class=\"m-field\"><label class=\"m-field__label\" for=\"code\">" +
      Bilingual{"Code aus der E-Mail", "Code from the email"}.in(lang) +
      "</label><input class=\"m-input\" id=\"code\" name=\"code\" type=\"text\" "
      "inputmode=\"numeric\" "
      "autocomplete=\"one-time-code\" required autofocus maxlength=\"16\" value=\"" +
      htmlEscape(typed.substr(0, 16)) +
      "\"></div><div "
      "class=\"acct__actions\"><button type=\"submit\" class=\"m-btn m-btn--primary m-btn--lg "
      "m-btn--block\" >" +
      Bilingual{"Weiter", "Continue"}.in(lang) + "</button></div></form>";
  return pageResponse(lang, Bilingual{"Code eingeben", "Enter the code"}.in(lang), body,
                      stepSwitch("code", loginId), status);
}

// Shows the account's name and address when findPerson finds it, and otherwise only the address
// stored on the login. The consent token travels in a hidden field; only its hash is stored, and
// it must come back with both the consent post and the language switch.
Response consentPage(Services& s, const std::string& lang, const Login& l,
                     const std::string& consentToken, bool readOnly = false) {
  auto person = findPerson(s, l.personId);
  std::string who = person ? person->name + " (" + person->email + ")" : l.email;
  std::string body =
      "<p>" +
      htmlEscape(lang == "en"
                     ? "Orvex Murra asks for access to your murra as " + who +
                           ": your workspaces, bots, chats and approvals. The app stays "
                           "signed in until you sign out."
                     : "Orvex Murra möchte als " + who +
                           " auf deine Murra zugreifen: deine Workspaces, Bots, Chats und "
                           "Freigaben. Die App bleibt angemeldet, bis du dich abmeldest.") +
      "</p><form id=\"signin-consent\" method=\"post\" action=\"/auth/consent\"><input "
      "type=\"hidden\" name=\"login\" "
      "value=\"" +
      htmlEscape(l.id) + "\"><input type=\"hidden\" name=\"consent\" value=\"" +
      htmlEscape(consentToken) + "\"><input type=\"hidden\" name=\"lang\" value=\"" + lang +
      "\"><fieldset class=\"acct__choices\"><legend>" + Bilingual{"Zugriff", "Access"}.in(lang) +
      "</legend><label class=\"acct__choice\"><input type=\"radio\" name=\"access\" "
      "value=\"read\"" +
      (readOnly ? " checked" : "") + "> " + Bilingual{"Nur lesen", "Read only"}.in(lang) +
      "</label><label class=\"acct__choice\"><input type=\"radio\" name=\"access\" "
      "value=\"read_write\"" +
      (readOnly ? "" : " checked") + "> " +
      Bilingual{"Lesen und ändern", "Read and change"}.in(lang) +
      "</label></fieldset><div class=\"acct__actions\"><button type=\"submit\" "
      "class=\"m-btn m-btn--primary m-btn--lg m-btn--block\" name=\"decision\" "
      "value=\"allow\">" +
      Bilingual{"Erlauben", "Allow"}.in(lang) +
      "</button><button type=\"submit\" "
      "class=\"m-btn m-btn--outline m-btn--lg m-btn--block\" name=\"decision\" value=\"deny\">" +
      Bilingual{"Ablehnen", "Deny"}.in(lang) + "</button></div></form>";
  return pageResponse(lang, Bilingual{"Zugriff erlauben?", "Allow access?"}.in(lang), body,
                      stepSwitch("consent", l.id));
}

// Needs no Services and works without a login id. The language switch then gets "/auth/register"
// with an empty query instead of "login=..".
Response registerForm(const std::string& lang, const std::string& loginId, const std::string& name,
                      const std::string& email, const std::string& error, int status = 200) {
  std::string body =
      "<p>" +
      Bilingual{
          "Ein Orvex-Konto braucht nur deinen Namen und deine E-Mail-Adresse. Angemeldet "
          "wirst du immer mit einem Code per E-Mail.",
          "An Orvex account needs only your name and your email address. You always sign "
          "in with a code by email."}
          .in(lang) +
      "</p>";
  if (!error.empty())
    body += "<p class=\"acct__error\" role=\"alert\">" + htmlEscape(error) + "</p>";
  body +=
      "<form method=\"post\" action=\"/auth/register\"><input type=\"hidden\" name=\"login\" "
      "value=\"" +
      htmlEscape(loginId) + "\"><input type=\"hidden\" name=\"lang\" value=\"" + lang +
      "\"><div class=\"m-field\"><label class=\"m-field__label\" for=\"name\">Name</label><input "
      "class=\"m-input\" id=\"name\" name=\"name\" type=\"text\" "
      "required maxlength=\"80\" autocomplete=\"name\" value=\"" +
      htmlEscape(name) +
      "\"></div><div class=\"m-field\"><label class=\"m-field__label\" for=\"email\">" +
      Bilingual{"E-Mail-Adresse", "Email address"}.in(lang) +
      "</label><input class=\"m-input\" id=\"email\" name=\"email\" type=\"email\" required "
      "autocomplete=\"email\" value=\"" +
      htmlEscape(email) +
      "\"></div><div class=\"acct__actions\"><button type=\"submit\" "
      "class=\"m-btn m-btn--primary m-btn--lg m-btn--block\" >" +
      Bilingual{"Konto erstellen", "Create account"}.in(lang) + "</button></div></form>";
  return pageResponse(lang, Bilingual{"Orvex-Konto erstellen", "Create an Orvex account"}.in(lang),
                      body, "/auth/register", loginId.empty() ? "" : "login=" + urlEncode(loginId),
                      status);
}

// Mails a fresh code for the login and shows the code form.
Response mailCode(Services& s, const Request& r, const std::string& lang, const Login& l,
                  const std::string& personId, const std::string& email) {
  // Limited per address, before anything is generated or sent. A refusal shows the email form with
  // 429, and the stored code, if any, stays unchanged.
  const auto& lim = s.settings.limits;
  if (!s.limiter.allow("mail:" + email, lim.mailsPerEmail, lim.windowSeconds, s.now())) {
    return emailForm(r, lang, l.id, email, kTooMany.in(lang), 429);
  }
  // A new code on each call. The UPDATE below overwrites mail_code_hash, so any earlier code for
  // this login stops matching.
  std::string code = digits(8);
  int64_t now = s.now();
  // The validity is given in whole minutes by integer division: 600 seconds shows 10 and 90
  // seconds shows 1.
  std::string text =
      "Dein Anmeldecode für Murra: " + code + "\nEr gilt " +
      std::to_string(s.settings.mailCodeSeconds / 60) +
      " Minuten und nur einmal. Wenn du dich nicht anmelden wolltest, ignoriere diese "
      "Nachricht.\n\nYour Murra sign-in code: " +
      code + "\nIt is valid for " + std::to_string(s.settings.mailCodeSeconds / 60) +
      " minutes and only once. If you did not try to sign in, ignore this message.\n";
  // The send happens before the UPDATE. A failed send throws 500 and leaves the login as it was.
  if (!s.outbox.send(email, "Dein Anmeldecode / Your sign-in code", text, now)) {
    throw HttpError(500, "mail_failed");
  }
  // Moves the login to mailed even from mailed, resets the try counter and clears consent_hash.
  // The expiry is now + mailCodeSeconds * 1000 in ms. personId is stored here so the consent page
  // and the session use it later.
  s.db->execute(
      "UPDATE logins SET state = 'mailed', email = ?, person_id = ?, mail_code_hash = ?,"
      " mail_code_expires = ?, mail_code_tries = 0, consent_hash = NULL WHERE id = ?",
      {email, personId, secretHash(code), now + int64_t{s.settings.mailCodeSeconds} * 1000, l.id});
  return codeForm(s, lang, l.id, email, "");
}

// The app's half of the proof-key exchange. It needs the login id, the auth code from the
// redirect, and the secret whose SHA-256, base64url-encoded, was sent as the challenge at start.
Json exchange(Services& s, const Request& r) {
  Json body = r.jsonObject();
  std::string loginId = requiredString(body, "loginId");
  std::string code = requiredString(body, "code");
  std::string secret = requiredString(body, "secret");
  std::string device = optionalString(body, "device").value_or("");
  const auto& lim = s.settings.limits;
  // Shares the "tries-addr:" key with POST /auth/code, so code guesses in the browser and at the
  // exchange draw on one budget per address.
  if (!s.limiter.allow("tries-addr:" + clientKey(r), lim.codeTriesPerAddress, lim.windowSeconds,
                       s.now())) {
    throw HttpError(429, "too_many_requests");
  }
  auto l = loadLogin(s, loginId);
  // Only an allowed login with a live auth code hash reaches the hash checks. Exchanged, denied or
  // unknown logins all get the same invalid_grant.
  if (!l || l->state != "allowed" || l->authCodeHash.empty()) {
    throw HttpError(400, "invalid_grant", "The sign-in code is unknown or was used already.");
  }
  if (s.now() > l->authCodeExpires) {
    throw HttpError(400, "invalid_grant", "The sign-in code has expired.");
  }
  if (!constantTimeEqual(secretHash(code), l->authCodeHash)) {
    throw HttpError(400, "invalid_grant", "The sign-in code is unknown or was used already.");
  }
  // The 200-character cap bounds the secret before hashing. The result must equal the 43-character
  // challenge stored at start.
  if (secret.size() > 200 || !constantTimeEqual(base64Url(sha256(secret)), l->challenge)) {
    throw HttpError(400, "invalid_grant", "The secret does not match this sign-in.");
  }
  // Mark the code used and issue the session in one step, so a code yields one session only.
  std::string token;
  // The UPDATE only succeeds while the state is still allowed. Of two concurrent exchanges with
  // the same code, one updates 1 row and gets a session, and the other returns false and gets
  // invalid_grant. hubWrite is the choice made on the consent page.
  bool done = s.db->transaction([&] {
    if (s.db->execute("UPDATE logins SET state = 'exchanged', auth_code_hash = NULL"
                      " WHERE id = ? AND state = 'allowed'",
                      {l->id}) != 1)
      return false;
    token = issueSession(s, l->personId, device.empty() ? "Unbekannt" : device, l->hubWrite);
    return true;
  });
  if (!done) throw HttpError(400, "invalid_grant", "The sign-in code was used already.");
  return {{"token", token}};
}

}  // namespace

void registerAuthRoutes(Router& router, Services& s) {
  // Starts a sign-in for the app. It validates the challenge and return address, then rate-limits
  // per client address.
  router.post("/auth/desktop/start", [&s](Request& r) {
    Json body = r.jsonObject();
    std::string challenge = requiredString(body, "challenge");
    std::string returnTo = requiredString(body, "returnTo");
    // 43 characters is the length of an unpadded base64url SHA-256 digest, which is what exchange
    // compares it with.
    if (challenge.size() != 43 || !isBase64Url(challenge)) {
      invalidField("challenge", "must be 43 characters of base64url");
    }
    if (!acceptableReturn(s, returnTo)) {
      throw HttpError(400, "invalid_return",
                      "Only http://127.0.0.1:{port}/callback or a known origin's /auth/done.");
    }
    const auto& lim = s.settings.limits;
    if (!s.limiter.allow("start:" + clientKey(r), lim.startsPerAddress, lim.windowSeconds,
                         s.now())) {
      throw HttpError(429, "too_many_requests");
    }
    std::string id = randomId("lg_");
    int64_t now = s.now();
    // Removes logins older than twice loginSeconds: with 600 s, anything created more than
    // 1,200,000 ms ago. Expired but younger logins stay and are refused by loginAlive.
    s.db->execute("DELETE FROM logins WHERE created_at < ?",
                  {now - int64_t{s.settings.loginSeconds} * 1000 * 2});
    s.db->execute("INSERT INTO logins (id, challenge, return_to, created_at) VALUES (?, ?, ?, ?)",
                  {id, challenge, returnTo, now});
    // loginUrl opens the email step of this sign-in in the browser.
    return jsonResponse({{"loginId", id}, {"loginUrl", s.publicUrl + "/auth/login?login=" + id}});
  });

  router.post("/auth/desktop/exchange", [&s](Request& r) { return jsonResponse(exchange(s, r)); });

  // Revokes the bearer's session. Streams opened by /api/events are keyed by the same sha256 of
  // the bearer token, so they are ended here as well.
  router.post("/auth/logout", [&s](Request& r) {
    std::string token = bearerToken(r);
    revokeSession(s, token);
    // The sign-in is over: its open event streams end now, not at their next write.
    if (!token.empty()) s.hub.disconnectSession(sha256(token));
    return jsonResponse(Json::object());
  });

  router.get("/auth/config", [&s](Request&) {
    // Without a configured hub URL the config points at this cloud's own /hub, which the hubPage
    // route answers.
    std::string hub = s.settings.hubUrl.empty() ? s.publicUrl + "/hub" : s.settings.hubUrl;
    return jsonResponse({{"hubUrl", hub}, {"registerUrl", s.publicUrl + "/auth/register"}});
  });

  router.get("/auth/assets/:name", [](Request& r) {
    // Unknown asset names get 404 instead of an empty answer.
    auto answer = accountAssetResponse(r.param("name"));
    if (!answer) throw HttpError(404, "not_found");
    return *answer;
  });

  router.get("/auth/login", [&s](Request& r) {
    std::string lang = pageLanguage(r);
    std::string loginId = r.query.count("login") ? r.query.at("login") : "";
    auto l = loadLogin(s, loginId);
    // Logins that are past consent or already finished get the expired page. Started, mailed and
    // verified logins get the email form, prefilled with any stored address.
    if (!l || !loginAlive(s, *l) || l->state == "exchanged" || l->state == "allowed" ||
        l->state == "denied") {
      return messagePage(r, lang, kSignInTitle, kExpired.in(lang), 404);
    }
    return emailForm(r, lang, l->id, l->email, "");
  });

  router.post("/auth/login", [&s](Request& r) {
    auto form = parseForm(r.body);
    std::string lang = pageLanguage(r, form["lang"]);
    auto l = loadLogin(s, form["login"]);
    // Only a started or mailed login may ask for a code. Posting again while mailed mails a fresh
    // code.
    if (!l || !loginAlive(s, *l) || !(l->state == "started" || l->state == "mailed")) {
      return messagePage(r, lang, kSignInTitle, kExpired.in(lang), 404);
    }
    std::string email = toLower(trim(form["email"]));
    if (!looksLikeEmail(email)) {
      return emailForm(r, lang, l->id, email,
                       Bilingual{"Bitte gib eine gültige E-Mail-Adresse ein.",
                                 "Please enter a valid email address."}
                           .in(lang),
                       400);
    }
    auto person = personByEmail(s, email);
    if (!person) return noAccountPage(lang, l->id, email);
    return mailCode(s, r, lang, *l, *person, email);
  });

  router.post("/auth/code", [&s](Request& r) {
    auto form = parseForm(r.body);
    std::string lang = pageLanguage(r, form["lang"]);
    auto l = loadLogin(s, form["login"]);
    // Codes are only taken while the login is mailed. Once verified, the same code cannot be
    // posted again.
    if (!l || !loginAlive(s, *l) || l->state != "mailed") {
      return messagePage(r, lang, kSignInTitle, kExpired.in(lang), 404);
    }
    const auto& lim = s.settings.limits;
    int64_t now = s.now();
    // Both limits must allow: one per stored address of the login and one per client address.
    if (!s.limiter.allow("tries:" + l->email, lim.codeTriesPerEmail, lim.windowSeconds, now) ||
        !s.limiter.allow("tries-addr:" + clientKey(r), lim.codeTriesPerAddress, lim.windowSeconds,
                         now)) {
      return codeForm(s, lang, l->id, l->email, kTooMany.in(lang), 429);
    }
    std::string code = trim(form["code"]);
    // Spaces inside are removed too, so "1234 5678" is checked as "12345678".
    code.erase(std::remove(code.begin(), code.end(), ' '), code.end());
    // All three conditions are checked with the try count as loaded. After five wrong tries even
    // the right code fails until mailCode sends a new one and resets the count.
    bool good = now <= l->mailCodeExpires && l->mailCodeTries < kMaxTriesPerCode &&
                constantTimeEqual(secretHash(code), l->mailCodeHash);
    if (!good) {
      // Each failure counts against the code, including failures caused by expiry.
      s.db->execute("UPDATE logins SET mail_code_tries = mail_code_tries + 1 WHERE id = ?",
                    {l->id});
      return codeForm(s, lang, l->id, l->email,
                      Bilingual{"Der Code stimmt nicht oder ist abgelaufen. Lass dir bei Bedarf "
                                "einen neuen schicken.",
                                "The code is wrong or has expired. Ask for a new one if needed."}
                          .in(lang),
                      400);
    }
    std::string consent = randomToken(24);
    // Conditional on mailed, so of two concurrent correct posts only one gets a consent token. The
    // other sees 0 rows and the expired page. The mail code hash is cleared here, which makes the
    // code single-use.
    if (s.db->execute("UPDATE logins SET state = 'verified', mail_code_hash = NULL,"
                      " consent_hash = ? WHERE id = ? AND state = 'mailed'",
                      {secretHash(consent), l->id}) != 1) {
      return messagePage(r, lang, kSignInTitle, kExpired.in(lang), 404);
    }
    return consentPage(s, lang, *l, consent);
  });

  router.post("/auth/consent", [&s](Request& r) {
    auto form = parseForm(r.body);
    std::string lang = pageLanguage(r, form["lang"]);
    // The consent post needs the exact token issued by /auth/code. Without it, a login id alone
    // cannot allow access.
    auto l = loadLogin(s, form["login"]);
    if (!l || !loginAlive(s, *l) || l->state != "verified" || l->consentHash.empty() ||
        !constantTimeEqual(secretHash(form["consent"]), l->consentHash)) {
      return messagePage(r, lang, kSignInTitle, kExpired.in(lang), 404);
    }
    std::string decision = form["decision"];
    if (decision == "allow") {
      std::string code = randomToken(32);
      // "Lesen und ändern" is the default; only an explicit "Nur lesen" narrows the access.
      bool hubWrite = form["access"] != "read";
      // The auth code lives authCodeSeconds from now. The redirect carries it together with the
      // login id as state, for exchange to check.
      s.db->execute(
          "UPDATE logins SET state = 'allowed', consent_hash = NULL, auth_code_hash = ?,"
          " auth_code_expires = ?, hub_write = ? WHERE id = ? AND state = 'verified'",
          {secretHash(code), s.now() + int64_t{s.settings.authCodeSeconds} * 1000,
           int64_t{hubWrite ? 1 : 0}, l->id});
      return redirectResponse(
          withQuery(l->returnTo, "code=" + urlEncode(code) + "&state=" + urlEncode(l->id)));
    }
    // Denying ends the sign-in: GET /auth/login and every later step then refuse it. The app
    // learns this from error=denied.
    s.db->execute("UPDATE logins SET state = 'denied', consent_hash = NULL WHERE id = ?", {l->id});
    return redirectResponse(withQuery(l->returnTo, "error=denied&state=" + urlEncode(l->id)));
  });

  // The language switch of a sign-in step: the same step again in the chosen language, with
  // what its form carried. It changes nothing of the sign-in and asks the same proof as the
  // step's own form: the consent question only with its consent token.
  router.post("/auth/language", [&s](Request& r) {
    // The new language comes from the form's "to" field and the step from the query that
    // stepSwitch built. No branch writes to the store.
    auto form = parseForm(r.body);
    std::string lang = pageLanguage(r, form["to"]);
    std::string step = r.query.count("step") ? r.query.at("step") : "";
    auto l = loadLogin(s, form["login"]);
    if (!l || !loginAlive(s, *l)) return messagePage(r, lang, kSignInTitle, kExpired.in(lang), 404);
    // The email and unknown steps are open while no code has been verified yet.
    bool open = l->state == "started" || l->state == "mailed";
    if (step == "email" && open) {
      return emailForm(r, lang, l->id, toLower(trim(form["email"])), "");
    }
    if (step == "unknown" && open) {
      std::string email = toLower(trim(form["email"]));
      // Rechecked on each switch: if the address got an account in the meantime, or is no longer a
      // valid address, the email form is shown instead.
      if (looksLikeEmail(email) && !personByEmail(s, email))
        return noAccountPage(lang, l->id, email);
      return emailForm(r, lang, l->id, email, "");
    }
    // Refills what was typed, trimmed but otherwise unchecked. The code is not tested here, so it
    // costs no try.
    if (step == "code" && l->state == "mailed") {
      return codeForm(s, lang, l->id, l->email, "", 200, trim(form["code"]));
    }
    if (step == "consent" && l->state == "verified" && !l->consentHash.empty() &&
        constantTimeEqual(secretHash(form["consent"]), l->consentHash)) {
      // Shows the same token again, so the consent form still posts successfully after the switch.
      return consentPage(s, lang, *l, form["consent"], form["access"] == "read");
    }
    // Also covers a step that does not fit the login's state, such as "code" after verification.
    return messagePage(r, lang, kSignInTitle, kExpired.in(lang), 404);
  });

  // Prefills the address from the no-account page's link and keeps the login id for continuing the
  // sign-in.
  router.get("/auth/register", [](Request& r) {
    std::string lang = pageLanguage(r);
    auto get = [&](const char* k) { return r.query.count(k) ? r.query.at(k) : std::string(); };
    return registerForm(lang, get("login"), "", get("email"), "");
  });

  router.post("/auth/register", [&s](Request& r) {
    auto form = parseForm(r.body);
    std::string lang = pageLanguage(r, form["lang"]);
    std::string name = trim(form["name"]);
    std::string email = toLower(trim(form["email"]));
    // Counts UTF-8 characters, not bytes, so a name of 80 accented letters still passes.
    long nameLength = utf8Length(name);
    if (nameLength < 1 || nameLength > 80) {
      return registerForm(lang, form["login"], name, email,
                          Bilingual{"Bitte gib deinen Namen ein (höchstens 80 Zeichen).",
                                    "Please enter your name (at most 80 characters)."}
                              .in(lang),
                          400);
    }
    if (!looksLikeEmail(email)) {
      return registerForm(lang, form["login"], name, email,
                          Bilingual{"Bitte gib eine gültige E-Mail-Adresse ein.",
                                    "Please enter a valid email address."}
                              .in(lang),
                          400);
    }
    // An empty result means the address already has an account, answered with 409 and the entered
    // values kept.
    auto account = createAccount(s, email, name);
    if (!account) {
      return registerForm(lang, form["login"], name, email,
                          Bilingual{"Zu dieser Adresse gibt es schon ein Konto. Melde dich "
                                    "damit an.",
                                    "There is an account for this address already. Sign in "
                                    "with it."}
                              .in(lang),
                          409);
    }
    // Registering in the middle of a sign-in continues it with the new account.
    auto l = loadLogin(s, form["login"]);
    // Only a live started or mailed login is continued, by mailing a code to the new account right
    // away. Otherwise only a confirmation page with 201 is shown.
    if (l && loginAlive(s, *l) && (l->state == "started" || l->state == "mailed")) {
      return mailCode(s, r, lang, *l, account->personId, email);
    }
    return messagePage(r, lang, Bilingual{"Konto erstellt", "Account created"},
                       Bilingual{"Dein Orvex-Konto ist angelegt. Geh zurück zur App und melde "
                                 "dich dort an.",
                                 "Your Orvex account is ready. Go back to the app and sign in "
                                 "there."}
                           .in(lang),
                       201);
  });

  // The Orvex address of this cloud, and every page under it (integrations, billing): one honest
  // page instead of the app's start page.
  auto hubPage = [](Request& r) {
    // Always answers 200 with the same page, whatever :page names.
    std::string lang = pageLanguage(r);
    return messagePage(r, lang, Bilingual{"Orvex", "Orvex"},
                       Bilingual{"Diese lokale Murra Cloud ist mit keiner Orvex-Plattform "
                                 "verbunden. Anrufe, Nummern, Integrationen und Guthaben gibt es "
                                 "hier nicht.",
                                 "This local Murra Cloud is not connected to an Orvex platform. "
                                 "Calls, numbers, integrations and credit are not available "
                                 "here."}
                           .in(lang),
                       200);
  };
  // /hub and every /hub/:page share this one page, which /auth/config names as the hub URL when
  // none is configured.
  router.get("/hub", hubPage);
  router.get("/hub/:page", hubPage);
}

// Collects the area's schema steps and routes. The access migrations come first, then the auth
// steps are appended after them.
Area authArea(Services& s) {
  Area area;
  area.name = "auth";
  area.migrations = accessMigrations();
  for (auto& step : authMigrations()) area.migrations.push_back(step);
  // Captures Services by reference, so s must outlive the router that runs these routes.
  area.routes = [&s](Router& router) { registerAuthRoutes(router, s); };
  return area;
}

}  // namespace murra::cloud
