/*
 * Stores and reads chats and their messages, and holds the text helpers that the chat and bot
 * routes share. Each message gets an id and a timestamp from a per-chat clock, kept in a
 * process-wide map under a mutex and seeded from the newest stored message, so timestamps within a
 * chat strictly increase. A chat change is stored first and then announced to the chat's audience.
 * deleteChat removes messages, follow-ups, routines and the chat in one transaction and returns
 * what announceDeleted needs later. Names and mentions are handled as decoded code points.
 */
#include "areas/chats/chat_store.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <regex>

#include "areas/followups/followups.h"
#include "areas/records/records.h"
#include "core/crypto.h"
#include "core/text.h"
#include "events/events.h"

namespace murra::cloud {

namespace {

// Decodes UTF-8 into code points; invalid bytes become U+FFFD.
std::u32string decode(const std::string& text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte sets how many continuation bytes follow: 0 for 0xxxxxxx, 1 for 110xxxxx, 2 for
    // 1110xxxx and 3 for 11110xxx; anything else, such as a stray continuation byte, gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Rejects a lead whose continuation bytes would run past the end; for a single byte the +1
    // keeps the test from ever being true. A lone 0xC3 as the last byte gives i + 1 >= size, so it
    // becomes U+FFFD.
    if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The lead keeps 0x3F >> extra bits: 5 bits for a two-byte sequence, 4 for three bytes and 3
    // for four bytes.
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (next & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // A bad sequence consumes only its lead byte, so the bytes after it are decoded again as
      // leads.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

std::string encode(const std::u32string& text) {
  std::string out;
  for (char32_t cp : text) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// Unicode letter classes come from the C library's UTF-8 locale.
locale_t unicodeLocale() {
  static locale_t loc = [] {
    // Built once, on first use; it falls back to the C locale when newlocale cannot make C.UTF-8.
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  }();
  return loc;
}

bool isLetter(char32_t cp) {
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
  return iswalpha_l(static_cast<wint_t>(cp), unicodeLocale());
}

// The hyphen is not a name character, so a mention stops at it even though bot names may contain
// one.
bool isNameChar(char32_t cp) { return isLetter(cp) || (cp >= '0' && cp <= '9') || cp == '_'; }

// The last timestamp given out per chat, so two messages in one millisecond still differ.
std::mutex clockMutex;
// Keyed by workspace id and chat id joined with a newline; nothing in this file removes entries.
std::map<std::string, int64_t> lastAtByChat;

}  // namespace

int64_t parseIsoTime(const std::string& text) {
  // "YYYY-MM-DDTHH:MM:SS.mmmZ"
  static const std::regex kPattern(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$)");
  // Only the exact millisecond UTC form is read; anything else gives 0, the same as having no
  // earlier message.
  if (!std::regex_match(text, kPattern)) return 0;
  std::tm tm{};
  tm.tm_year = std::stoi(text.substr(0, 4)) - 1900;
  tm.tm_mon = std::stoi(text.substr(5, 2)) - 1;
  tm.tm_mday = std::stoi(text.substr(8, 2));
  tm.tm_hour = std::stoi(text.substr(11, 2));
  tm.tm_min = std::stoi(text.substr(14, 2));
  tm.tm_sec = std::stoi(text.substr(17, 2));
  return static_cast<int64_t>(timegm(&tm)) * 1000 + std::stoi(text.substr(20, 3));
}

namespace {

int64_t nextAt(Services& s, const std::string& workspaceId, const std::string& chatId) {
  std::lock_guard lock(clockMutex);
  std::string key = workspaceId + "\n" + chatId;
  auto it = lastAtByChat.find(key);
  if (it == lastAtByChat.end()) {
    // The first message a chat sends in this process seeds its clock from the newest stored
    // message, or from 0 when there is none.
    std::string newest = newestMessageAt(s, workspaceId, chatId);
    int64_t last = newest.empty() ? 0 : parseIsoTime(newest);
    it = lastAtByChat.emplace(key, last).first;
  }
  // With last at 5000 and now at 5000 this gives 5001; a later now of 5003 gives 5003. The lock is
  // held across the database read, so two first messages cannot both seed the clock.
  int64_t at = std::max(s.now(), it->second + 1);
  it->second = at;
  return at;
}

}  // namespace

Json bilingual(const std::string& de, const std::string& en) { return {{"de", de}, {"en", en}}; }
Json bilingual(const std::string& both) { return bilingual(both, both); }

std::optional<Json> bilingualField(const Json& body, const char* key, long maxChars) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::nullopt;
  auto check = [&](const Json& v) {
    if (!v.is_string()) invalidField(key, "must be a text or a {de, en} pair");
    long n = utf8Length(v.get<std::string>());
    // Length is counted by utf8Length; invalid UTF-8 gives a negative length and is refused with
    // the same message.
    if (n < 0 || n > maxChars) {
      invalidField(key, "must have at most " + std::to_string(maxChars) + " characters");
    }
    return v.get<std::string>();
  };
  if (it->is_string()) return bilingual(check(*it));
  if (it->is_object() && it->contains("de") && it->contains("en")) {
    return bilingual(check((*it)["de"]), check((*it)["en"]));
  }
  invalidField(key, "must be a text or a {de, en} pair");
}

bool isGroup(const Json& chat) { return chat.value("kind", "") == "group"; }

std::vector<std::string> chatMembers(const Json& chat) {
  std::vector<std::string> out;
  auto it = chat.find("members");
  if (it == chat.end() || !it->is_array()) return out;
  for (const auto& m : *it) {
    if (m.is_string()) out.push_back(m.get<std::string>());
  }
  return out;
}

std::optional<Json> visibleChat(Services& s, const std::string& workspaceId,
                                const std::string& chatId, const std::string& personId) {
  auto chat = getRecord(s, workspaceId, "chat", chatId);
  if (!chat || !chat->is_object()) return std::nullopt;
  // A group is returned to whoever asks; any other kind only to a person in its members. A missing
  // chat and a non-object record both give nothing.
  if (isGroup(*chat)) return chat;
  auto members = chatMembers(*chat);
  if (std::find(members.begin(), members.end(), personId) == members.end()) return std::nullopt;
  return chat;
}

Json appendMessage(Services& s, const std::string& workspaceId, Json message) {
  std::string chatId = message.value("chatId", "");
  message["id"] = randomId("msg_");
  message["at"] = isoTime(nextAt(s, workspaceId, chatId));
  putRecord(s, workspaceId, "message", message);
  return message;
}

void announceToChat(Services& s, const std::string& workspaceId, const std::string& chatId,
                    const Json& event) {
  // The audience is worked out from a record holding only chatId, so no stored message is needed.
  Json probe = {{"chatId", chatId}};
  announceTo(s, workspaceId, recordAudience(s, workspaceId, "message", probe), event);
}

void updateMessage(Services& s, const std::string& workspaceId, const Json& message) {
  putRecord(s, workspaceId, "message", message, false);
  announceToChat(s, workspaceId, message.value("chatId", ""), events::messageUpdated(message));
}

std::vector<Json> messagesBefore(Services& s, const std::string& workspaceId,
                                 const std::string& chatId, const std::string& before, int limit) {
  return chatMessages(s, workspaceId, chatId, before, limit);
}

DeletedChat deleteChat(Services& s, const std::string& workspaceId, const std::string& chatId) {
  DeletedChat deleted{chatId, {}, {}};
  // The audience is read before the chat is deleted; for a missing chat it stays empty.
  if (auto chat = getRecord(s, workspaceId, "chat", chatId); chat && chat->is_object()) {
    deleted.audience = recordAudience(s, workspaceId, "chat", *chat);
  }
  // Nothing is announced here, so each caller decides how to tell people, through announceDeleted
  // or through its own event.
  s.db->transaction([&] {
    deleteChatMessages(s, workspaceId, chatId);
    deleteChatFollowUps(s, workspaceId, chatId);
    for (const auto& routine : recordsWhere(s, workspaceId, "routine", "chatId", chatId)) {
      std::string id = routine.value("id", "");
      deleteRecord(s, workspaceId, "routine", id);
      deleted.routineIds.push_back(id);
    }
    deleteRecord(s, workspaceId, "chat", chatId);
    return true;
  });
  return deleted;
}

void announceDeleted(Services& s, const std::string& workspaceId, const DeletedChat& deleted) {
  // Routine deletions go to the whole workspace; the chat deletion goes only to the audience saved
  // by deleteChat.
  for (const auto& id : deleted.routineIds) s.hub.publish(workspaceId, events::routineDeleted(id));
  announceTo(s, workspaceId, deleted.audience, events::chatDeleted(deleted.chatId));
}

std::vector<DeletedChat> deletePersonalChats(Services& s, const std::string& workspaceId,
                                             const std::string& personId) {
  std::vector<DeletedChat> deleted;
  for (const auto& chatId : privateRecordIds(s, workspaceId, "chat", personId)) {
    deleted.push_back(deleteChat(s, workspaceId, chatId));
  }
  return deleted;
}

void saveChat(Services& s, const std::string& workspaceId, const Json& chat, bool created) {
  // created only chooses between chat.created and chat.updated; the record is stored the same way
  // in both cases.
  putRecord(s, workspaceId, "chat", chat, false);
  Json event = created ? events::chatCreated(chat) : events::chatUpdated(chat);
  announceTo(s, workspaceId, recordAudience(s, workspaceId, "chat", chat), event);
}

std::pair<Json, bool> directBotChat(Services& s, const std::string& workspaceId, const Json& bot,
                                    const std::string& personId) {
  std::string botId = bot.value("id", "");
  // Returns the existing bot chat that holds both ids; otherwise it creates one titled with the
  // bot's current name and announces it.
  for (const auto& existing : recordsWithMember(s, workspaceId, "chat", botId)) {
    auto members = chatMembers(existing);
    if (existing.value("kind", "") == "bot" &&
        std::find(members.begin(), members.end(), personId) != members.end()) {
      return {existing, false};
    }
  }
  Json chat = {{"id", randomId("chat_")},
               {"kind", "bot"},
               {"title", bilingual(bot.value("name", ""))},
               {"members", {botId, personId}}};
  saveChat(s, workspaceId, chat, true);
  return {chat, true};
}

bool validBotName(const std::string& name) {
  // Invalid UTF-8 is refused before decoding, so U+FFFD never counts as a character. The name then
  // needs 1 to 16 code points, each a letter, digit, _ or -. "Zoë-2" passes, while "a b" fails at
  // the space.
  if (utf8Length(name) < 0) return false;
  auto cps = decode(name);
  if (cps.empty() || cps.size() > 16) return false;
  return std::all_of(cps.begin(), cps.end(), [](char32_t c) { return isNameChar(c) || c == '-'; });
}

// ASCII letters are lowered directly and other code points with towlower_l in the UTF-8 locale;
// checkedName compares bot names in this form.
std::string foldCase(const std::string& text) {
  auto cps = decode(text);
  for (auto& c : cps) {
    if (c < 0x80) {
      if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    } else {
      c = static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), unicodeLocale()));
    }
  }
  return encode(cps);
}

std::vector<std::string> mentionedNames(const std::string& text) {
  std::vector<std::string> names;
  auto cps = decode(text);
  for (std::size_t i = 0; i < cps.size(); ++i) {
    if (cps[i] != '@') continue;
    std::size_t j = i + 1;
    while (j < cps.size() && isNameChar(cps[j])) ++j;
    // An @ followed by no name character adds nothing, and names are returned as written. "hi
    // @Ada, @ @b_1" gives Ada and b_1.
    if (j > i + 1) names.push_back(encode(cps.substr(i + 1, j - i - 1)));
    i = j - 1;
  }
  return names;
}

}  // namespace murra::cloud
