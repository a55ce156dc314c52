// The update endpoint of the desktop app and the downloads of its packages, both read from
// the releases folder (--releases-dir, layout in release_shelf.h):
//   GET /updates/{target}/{arch}/{current}  the newest release for {target}-{arch} that is
//                                           newer than {current}, or 204 when there is none
//   GET /releases/{version}/{file}          a package the release's manifest names
// Neither needs a session: an app asks before anyone signs in, and every package is signed.
#include <fstream>
#include <iostream>
#include <iterator>

#include "areas/releases/release_shelf.h"
#include "core/area.h"
#include "core/text.h"

namespace murra::cloud {

namespace {

// Target and architecture as the app names them ("linux", "x86_64").
bool plainToken(const std::string& text) {
  if (text.empty() || text.size() > 32) return false;
  for (char c : text) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9') && c != '_') return false;
  }
  return true;
}

Response noRelease() {
  Response none;
  none.status = 204;
  none.contentType.clear();
  none.header("cache-control", "no-store");
  return none;
}

Response offerAnswer(const ReleaseOffer& offer, const std::string& platform,
                     const std::string& publicUrl) {
  Json manifest = {{"version", offer.version}};
  if (offer.notes) manifest["notes"] = *offer.notes;
  if (offer.pubDate) manifest["pub_date"] = *offer.pubDate;
  const std::string url =
      publicUrl + "/releases/" + urlEncode(offer.version) + "/" + urlEncode(offer.file);
  manifest["platforms"] = {{platform, {{"url", url}, {"signature", offer.signature}}}};
  return jsonResponse(manifest);
}

Response packageAnswer(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return errorResponse(404, "not_found");
  Response answer;
  answer.contentType = "application/octet-stream";
  answer.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return errorResponse(500, "internal");
  answer.header("cache-control", "no-cache");
  answer.header("x-content-type-options", "nosniff");
  return answer;
}

// Runs `answer` on the work pool: the folder and the packages are read from disk, which must
// not hold up the server's I/O loop.
Response offThe(Services& s, std::function<Response()> answer) {
  Response later;
  later.deferred = [&s, answer = std::move(answer)](std::function<void(Response)> done) {
    s.pool.run([answer, done] {
      try {
        done(answer());
      } catch (const std::exception& e) {
        std::cerr << "murra-cloud: releases: " << e.what() << std::endl;
        done(errorResponse(500, "internal"));
      }
    });
  };
  return later;
}

void registerReleaseRoutes(Router& router, Services& s) {
  router.get("/updates/:target/:arch/:current", [&s](Request& r) {
    const std::string target = r.param("target");
    const std::string arch = r.param("arch");
    if (!plainToken(target) || !plainToken(arch)) {
      throw HttpError(400, "invalid_request", "Unknown target or architecture.");
    }
    auto current = update::parseVersion(r.param("current"));
    if (!current) {
      throw HttpError(400, "invalid_request", "The current version is not a semantic version.");
    }
    if (s.settings.releasesDir.empty()) return noRelease();
    return offThe(s, [&s, platform = target + "-" + arch, current = std::move(*current)] {
      const auto offer = newestRelease(s.settings.releasesDir, platform, current);
      return offer ? offerAnswer(*offer, platform, s.publicUrl) : noRelease();
    });
  });

  router.get("/releases/:version/:file", [&s](Request& r) {
    if (s.settings.releasesDir.empty()) throw HttpError(404, "not_found");
    return offThe(s, [&s, version = r.param("version"), file = r.param("file")] {
      const auto package = releasePackage(s.settings.releasesDir, version, file);
      return package ? packageAnswer(*package) : errorResponse(404, "not_found");
    });
  });
}

}  // namespace

Area releasesArea(Services& s) {
  Area area;
  area.name = "releases";
  area.start = [&s] { s.pool.ensureThreads(1); };
  area.routes = [&s](Router& router) { registerReleaseRoutes(router, s); };
  return area;
}

}  // namespace murra::cloud
