// Accounts, sessions and workspace membership: who is calling and in which workspace.
// Every API route starts with requireSession() or requireMember().
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app.h"

namespace murra::cloud {

struct Member {
  std::string personId;
  std::string workspaceId;
  std::string role;  // "owner", "admin" or "member"
  bool isAdmin() const { return role == "owner" || role == "admin"; }
};

struct Account {
  std::string personId;
  std::string workspaceId;
};

std::vector<Migration> accessMigrations();

// The person behind the request's bearer token; HttpError 401 "unauthorized" when the token
// is missing, unknown or revoked.
std::string requireSession(Services& s, const Request& request);
// The person and the workspace the "x-murra-workspace" header names. Without the header: the
// person's first workspace. A workspace the person does not belong to: HttpError 403.
Member requireMember(Services& s, const Request& request);
// Like requireMember, but a missing or foreign workspace falls back to another of the
// person's workspaces (the bootstrap tells the client which one it answered for).
std::optional<Member> memberWithFallback(Services& s, const Request& request);
std::optional<Member> membership(Services& s, const std::string& workspaceId,
                                 const std::string& personId);
std::vector<std::string> memberIds(Services& s, const std::string& workspaceId);

// A new person with their own workspace (as owner), in one transaction. Nullopt when the
// e-mail address is taken.
std::optional<Account> createAccount(Services& s, const std::string& email,
                                     const std::string& name);
std::optional<std::string> personByEmail(Services& s, const std::string& email);
// A new session for the person; answers the token (only its hash is stored).
std::string issueSession(Services& s, const std::string& personId, const std::string& device);
void revokeSession(Services& s, const std::string& token);
std::string bearerToken(const Request& request);

}  // namespace murra::cloud
