/*
 * Keeps one model key per provider and workspace. A PUT from an owner or admin first passes
 * plausibleSecret and, for the custom provider, checkedBaseUrl. The answer is then deferred: on a
 * pool thread, storeCheckedKey asks the provider's models endpoint through checkWithProvider. Only
 * a working key is sealed into model_keys, and the workspace's "key" record is replaced; that
 * record holds the last four characters and the model list, never the secret. loadKey opens the
 * sealed secret again, and providerBaseUrl with authHeaders build requests for each provider.
 */
#include "areas/keys/model_keys.h"

#include <iostream>
#include <regex>
#include <stdexcept>

#include "areas/auth/access.h"
#include "areas/records/records.h"
#include "core/crypto.h"
#include "core/json_limits.h"
#include "core/strict_text.h"
#include "core/text.h"
#include "events/events.h"
#include "models/model_http.h"

namespace murra::cloud {

namespace {

std::vector<Migration> modelKeyMigrations() {
  return {{"model_keys", 1, R"SQL(
CREATE TABLE model_keys (
  workspace_id TEXT NOT NULL,
  provider TEXT NOT NULL,
  sealed TEXT NOT NULL,
  base_url TEXT NOT NULL DEFAULT '',
  set_by TEXT NOT NULL,
  set_at INTEGER NOT NULL,
  PRIMARY KEY (workspace_id, provider)
);
)SQL"}};
}

}  // namespace

std::optional<StoredKey> loadKey(Services& s, const KeyVault& vault, const std::string& workspaceId,
                                 const std::string& provider) {
  auto row = s.db->queryOne(
      "SELECT sealed, base_url FROM model_keys WHERE workspace_id = ? AND provider = ?",
      {workspaceId, provider});
  // Nothing is answered both when no key was set and when the sealed text will not open.
  if (!row) return std::nullopt;
  auto secret = vault.open(row->text(0));
  if (!secret) return std::nullopt;
  return StoredKey{*secret, row->text(1)};
}

std::string providerBaseUrl(const ModelSettings& settings, const std::string& provider,
                            const StoredKey& key) {
  // Only "custom" uses the stored address; other providers take theirs from settings, and an
  // unlisted one gets an empty base.
  if (provider == "custom") return key.baseUrl;
  auto it = settings.providerUrls.find(provider);
  return it == settings.providerUrls.end() ? std::string() : it->second;
}

std::vector<std::string> authHeaders(const std::string& provider, const std::string& secret) {
  // Anthropic gets its key and version headers; every other provider gets a bearer token.
  if (provider == "anthropic") {
    return {"x-api-key: " + secret, "anthropic-version: 2023-06-01"};
  }
  return {"authorization: Bearer " + secret};
}

std::optional<std::string> checkedBaseUrl(const std::string& address) {
  // scheme://host[:port][/path], nothing else: no user info, query or fragment.
  static const std::regex kPattern(
      R"(^(https?)://(\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9.-]+)(:[0-9]{1,5})?(/[A-Za-z0-9._~!$&'()*+,;=:%/-]*)?$)");
  std::smatch m;
  if (address.size() > 500 || !std::regex_match(address, m, kPattern)) return std::nullopt;
  std::string scheme = toLower(m[1].str());
  std::string host = toLower(m[2].str());
  // Plain http passes only for loopback hosts: localhost, [::1] or 127.x.x.x; any other host must
  // use https.
  if (scheme == "http") {
    bool loopback =
        host == "localhost" || host == "[::1]" ||
        std::regex_match(host, std::regex(R"(^127\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}$)"));
    if (!loopback) return std::nullopt;
  }
  std::string clean = address;
  while (!clean.empty() && clean.back() == '/') clean.pop_back();
  return clean;
}

namespace {

struct CheckOutcome {
  std::string error;  // "" when the key works
  std::vector<std::string> models;
};

CheckOutcome checkWithProvider(const std::string& provider, const std::string& base,
                               const std::string& secret) {
  HttpCall call;
  call.url = provider == "anthropic" ? base + "/v1/models" : base + "/models";
  call.headers = authHeaders(provider, secret);
  call.connectSeconds = 8;
  call.totalSeconds = 20;
  call.stallSeconds = 15;
  HttpResult result = httpCall(call);
  // 401 and 403 mean the key was refused; any other status outside 2xx, or a body without a "data"
  // array, counts as unreachable.
  if (result.status == 401 || result.status == 403) return {"invalid_key", {}};
  if (result.status < 200 || result.status >= 300) return {"unreachable", {}};
  Json answer =
      parseLimitedJson(result.body, {.maxBytes = result.body.size(), .maxDepth = 64}).value;
  if (!answer.is_object() || !answer.contains("data") || !answer["data"].is_array()) {
    return {"unreachable", {}};
  }
  CheckOutcome outcome;
  // For Anthropic, a successful listing is enough, and the stored model list stays empty.
  if (provider == "anthropic") return outcome;  // its models are the Claude catalogue
  for (const auto& entry : answer["data"]) {
    // An entry may be an object with an "id" or a bare string; both forms are read.
    const Json& id = entry.is_object() && entry.contains("id") ? entry["id"] : entry;
    // A server's model list is kept only as far as it is plausible.
    if (!id.is_string() || id.get<std::string>().empty() || id.get<std::string>().size() > 200 ||
        !validUtf8(id.get<std::string>())) {
      continue;
    }
    outcome.models.push_back(id.get<std::string>());
    // The stored list is capped at 1000 names.
    if (outcome.models.size() >= 1000) break;
  }
  return outcome;
}

bool plausibleSecret(const std::string& key);

Response storeCheckedKey(Services& s, const ModelSettings& settings, const KeyVault& vault,
                         const Member& m, const std::string& provider, const StoredKey& stored) {
  const std::string& key = stored.secret;
  std::string base = providerBaseUrl(settings, provider, stored);
  CheckOutcome check = checkWithProvider(provider, base, key);
  if (check.error == "invalid_key") throw HttpError(400, "invalid_key");
  if (!check.error.empty()) throw HttpError(502, "unreachable");
  // The last four characters are what clients are shown instead of the key.
  std::string last4 = key.size() > 4 ? key.substr(key.size() - 4) : key;
  Json record = {
      {"id", provider}, {"provider", provider}, {"last4", last4}, {"models", check.models}};
  if (provider == "custom") record["baseUrl"] = stored.baseUrl;
  // The sealed row and the visible record change in one transaction.
  s.db->transaction([&] {
    s.db->execute(
        "INSERT INTO model_keys (workspace_id, provider, sealed, base_url, set_by, set_at)"
        " VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (workspace_id, provider) DO UPDATE SET"
        " sealed = excluded.sealed, base_url = excluded.base_url, set_by = excluded.set_by,"
        " set_at = excluded.set_at",
        {m.workspaceId, provider, vault.seal(key), stored.baseUrl, m.personId, s.now()});
    // Replace rather than update, so the record moves to the end of the bootstrap's list.
    deleteRecord(s, m.workspaceId, "key", provider);
    putRecord(s, m.workspaceId, "key", record, false);
    return true;
  });
  s.hub.publish(m.workspaceId, events::refresh());
  return jsonResponse(record);
}

bool plausibleSecret(const std::string& key) {
  // Refuses empty keys, keys over 1000 bytes, and any space, control byte or DEL; bytes from 0x80
  // up pass.
  if (key.empty() || key.size() > 1000) return false;
  for (unsigned char c : key) {
    if (c <= 0x20 || c == 0x7f) return false;
  }
  return true;
}

}  // namespace

namespace {

void registerKeyRoutes(Router& router, Services& s, const ModelSettings& settings,
                       const KeyVault& vault) {
  router.put("/api/keys/:provider", [&s, &settings, &vault](Request& r) {
    // Membership, provider, role, key shape and base URL are all checked before deferring, so a
    // bad request never reaches the provider.
    Member m = requireMember(s, r);
    std::string provider = r.param("provider");
    if (!isKeyProvider(provider)) throw HttpError(404, "not_found", "Unknown provider.");
    if (!m.isAdmin()) throw HttpError(403, "forbidden", "Only owners and admins change keys.");
    Json body = r.jsonObject();
    std::string key = trim(requiredString(body, "key"));
    if (!plausibleSecret(key)) throw HttpError(400, "invalid_key");
    StoredKey stored{key, ""};
    if (provider == "custom") {
      auto base = checkedBaseUrl(trim(optionalString(body, "baseUrl").value_or("")));
      if (!base) throw HttpError(400, "invalid_base_url");
      stored.baseUrl = *base;
    }
    // The provider is asked on a worker thread; the answer follows when it has spoken.
    Response later;
    // The member, provider and key are captured by value because the work runs after this handler
    // has returned; s, settings and vault are captured by reference.
    later.deferred = [&s, &settings, &vault, m, provider,
                      stored](std::function<void(Response)> done) {
      s.pool.run([&s, &settings, &vault, m, provider, stored, done] {
        try {
          done(storeCheckedKey(s, settings, vault, m, provider, stored));
        } catch (const HttpError& e) {
          // An HttpError from the check becomes its own error response and any other
          // std::exception a 500, both delivered through done.
          done(errorResponse(e.status, e.code, e.message, e.reason));
        } catch (const std::exception& e) {
          std::cerr << "murra-cloud: key check fault: " << e.what() << std::endl;
          done(errorResponse(500, "internal"));
        }
      });
    };
    return later;
  });

  router.del("/api/keys/:provider", [&s](Request& r) {
    Member m = requireMember(s, r);
    std::string provider = r.param("provider");
    if (!isKeyProvider(provider)) throw HttpError(404, "not_found", "Unknown provider.");
    if (!m.isAdmin()) throw HttpError(403, "forbidden", "Only owners and admins change keys.");
    // Deleting runs without asking the provider and answers the same way whether or not a key was
    // set.
    s.db->transaction([&] {
      s.db->execute("DELETE FROM model_keys WHERE workspace_id = ? AND provider = ?",
                    {m.workspaceId, provider});
      deleteRecord(s, m.workspaceId, "key", provider);
      return true;
    });
    s.hub.publish(m.workspaceId, events::refresh());
    return jsonResponse(Json::object());
  });
}

}  // namespace

Area keysArea(Services& s) {
  Area area;
  area.name = "keys";
  area.migrations = modelKeyMigrations();
  // Ensures the pool has a thread, so deferred key checks have somewhere to run.
  area.start = [&s] { s.pool.ensureThreads(1); };
  area.routes = [&s](Router& router) {
    registerKeyRoutes(router, s, modelSettings(s), keyVault(s));
  };
  return area;
}

}  // namespace murra::cloud
