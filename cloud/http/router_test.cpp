/*
 * Checks that the router decodes route parameters, tells a wrong method (405) from an unknown path
 * (404), and turns handler exceptions into JSON error bodies. It also checks that request bodies
 * and typed member reads reject wrong input with HttpError.
 */
#include "http/router.h"

#include <gtest/gtest.h>

#include "storage/database.h"

namespace murra::cloud {

TEST(Router, MatchesParamsMethodsAndTurnsErrorsIntoJson) {
  Router router;
  router.get("/api/bots/:id", [](Request& r) { return jsonResponse({{"id", r.param("id")}}); });
  router.del("/api/bots/:id", [](Request&) -> Response { throw HttpError(403, "forbidden"); });
  router.post("/api/fail", [](Request&) -> Response { throw DbError("disk full"); });

  struct Case {
    std::string method, path;
    int status;
    std::string body;
  };
  // The "/api/bots" case has too few pieces, and the "/api/bots/" case ends in an empty piece that
  // :id refuses; both give 404. The DbError case shows that a storage fault reaches the client
  // only as "internal".
  for (const Case& c : std::vector<Case>{
           {"GET", "/api/bots/a%2Fb%20c", 200, R"({"id":"a/b c"})"},
           {"GET", "/api/bots/a+b", 200, R"({"id":"a+b"})"},
           {"DELETE", "/api/bots/x", 403, R"({"error":"forbidden"})"},
           {"PATCH", "/api/bots/x", 405, R"({"error":"method_not_allowed"})"},
           {"GET", "/api/bots", 404, R"({"error":"not_found"})"},
           {"GET", "/api/bots/", 404, R"({"error":"not_found"})"},
           {"POST", "/api/fail", 500, R"({"error":"internal"})"},
       }) {
    Request r;
    r.method = c.method;
    r.path = c.path;
    Response response = router.dispatch(r);
    EXPECT_EQ(response.status, c.status) << c.method << ' ' << c.path;
    EXPECT_EQ(response.body, c.body) << c.method << ' ' << c.path;
  }
}

TEST(Router, JsonBodyMustBeAnObjectWithRightlyTypedMembers) {
  Request r;
  // The empty body, the array, the broken text and the bare number each fail the object check.
  for (std::string body : {"", "[1]", "{bad", "42"}) {
    r.body = body;
    EXPECT_THROW(r.jsonObject(), HttpError) << body;
  }
  r.body = R"({"name": 5, "ok": true})";
  Json object = r.jsonObject();
  // "name" is present but is a number, so the read throws instead of giving nullopt.
  EXPECT_THROW(optionalString(object, "name"), HttpError);
  EXPECT_EQ(optionalBool(object, "ok"), true);
  EXPECT_FALSE(optionalString(object, "missing").has_value());
}

}  // namespace murra::cloud
