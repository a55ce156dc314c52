// Accounts, sessions and workspace membership: who is calling and in which workspace.
// Every API route starts with requireSession() or requireMember(). This is the store of the
// people, workspaces, members and sessions tables; other areas read and change them only
// through the functions here.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/area.h"

namespace murra::cloud {

struct Member {
  std::string personId;
  std::string workspaceId;
  std::string role;  // "owner", "admin" or "member"
  bool isAdmin() const { return role == "owner" || role == "admin"; }
};

struct Person {
  std::string id;
  std::string email;
  std::string name;
  bool botsUseHub = false;
};

// A workspace as a person sees it in their list, or a person as a workspace lists them.
struct Membership {
  std::string id;  // workspace id or person id
  std::string name;
  std::string email;  // people only
  std::string role;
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
// A new session for the person; answers the token (only its hash is stored). `hubWrite`: the
// person granted "Lesen und ändern" to the Orvex connection, not only "Nur lesen".
std::string issueSession(Services& s, const std::string& personId, const std::string& device,
                         bool hubWrite = true);
// Whether the request's session may change things through the Orvex connection.
bool sessionHubWrite(Services& s, const Request& request);
void revokeSession(Services& s, const std::string& token);
std::string bearerToken(const Request& request);

std::optional<Person> findPerson(Services& s, const std::string& personId);
void setBotsUseHub(Services& s, const std::string& personId, bool value);
// The person's first workspace (their own first), as requireMember picks it without a header.
std::optional<Member> homeWorkspace(Services& s, const std::string& personId);
// The person's workspaces in the order they joined them.
std::vector<Membership> workspacesOf(Services& s, const std::string& personId);
// The workspace's people, the owner first, then in the order they joined.
std::vector<Membership> peopleOf(Services& s, const std::string& workspaceId);
void addMember(Services& s, const std::string& workspaceId, const std::string& personId,
               const std::string& role);
// Adds the member or, when present, changes their role.
void putMember(Services& s, const std::string& workspaceId, const std::string& personId,
               const std::string& role);
void setMemberRole(Services& s, const std::string& workspaceId, const std::string& personId,
                   const std::string& role);
void removeMembership(Services& s, const std::string& workspaceId, const std::string& personId);

// The workspace record the client reads (id, name, timeZone, ownerId, aiLimitEur, aiBlockEur,
// wakeModel); nullopt when there is no such workspace.
std::optional<Json> workspaceRecord(Services& s, const std::string& workspaceId);
// Changes the named settings columns (name, time_zone, ai_limit_eur, ai_block_eur, wake_model).
void updateWorkspace(Services& s, const std::string& workspaceId,
                     const std::vector<std::pair<std::string, DbValue>>& changes);
// The workspace's monthly AI limit in euros; nullopt for none.
std::optional<double> aiLimitEur(Services& s, const std::string& workspaceId);

}  // namespace murra::cloud
