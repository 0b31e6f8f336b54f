/*
 * Turns a request path into a picture or asset read and the result into an answer with headers.
 * The path is routed first, then the source is checked and asked, and a file that was read goes
 * through a last check of its status and header values. Failures on the way become short
 * plain-text bodies without headers, so they never carry the year-long cache rule.
 */
#include "desktop/scheme/scheme.h"

#include <exception>

#include "desktop/result.h"

namespace plovern_lib::scheme {
namespace {

Answer plain(std::uint16_t status, std::string_view body) {
  return Answer{status, {}, std::string(body)};
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds ASCII letters only, so the result does not depend on the locale.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

bool is_scheme_id(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    const bool ok =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Cuts the query or fragment first, then the leading slashes: "///pictures/u_1?v=5" becomes
// "pictures/u_1", a picture with the id "u_1". With neither "?" nor "#" the search gives npos and
// the whole path is kept.
std::optional<Route> route_scheme_path(std::string_view path) {
  path = path.substr(0, path.find_first_of("?#"));
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  const auto slash = path.find('/');
  // Without a slash the word is an asset id, even when it is "pictures".
  if (slash == std::string_view::npos) {
    if (!is_scheme_id(path)) return std::nullopt;
    return Route{Route::Kind::asset, std::string(path)};
  }
  const auto first = path.substr(0, slash);
  const auto rest = path.substr(slash + 1);
  // The id check also refuses an empty rest and a further slash, as in "pictures/" and
  // "pictures/u/1".
  if (first != "pictures" || !is_scheme_id(rest)) return std::nullopt;
  return Route{Route::Kind::picture, std::string(rest)};
}

std::optional<std::string> range_of(const Headers& headers) {
  for (const auto& [name, value] : headers) {
    // The first header of this name decides: if its value is refused, a later one is not tried.
    if (!same_name(name, "range")) continue;
    for (char c : value) {
      const auto b = static_cast<unsigned char>(c);
      if (!(b == '\t' || (b >= 0x20 && b <= 0x7E))) return std::nullopt;
    }
    return value;
  }
  return std::nullopt;
}

bool valid_header_value(std::string_view value) {
  for (char c : value) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the test below. As
    // unsigned they pass, unlike in range_of.
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t') || b == 0x7F) return false;
  }
  return true;
}

Answer answer_file(FetchedFile file) {
  if (file.status < 100 || file.status > 999 ||
      (file.content_type && !valid_header_value(*file.content_type)) ||
      (file.content_range && !valid_header_value(*file.content_range))) {
    return plain(502, unreadable_sentence);
  }
  Answer answer;
  answer.status = file.status;
  // The length is read from the body before the body is moved into the answer.
  answer.headers = {{"access-control-allow-origin", "*"},
                    {"accept-ranges", "bytes"},
                    {"cache-control", std::string(cache_for_a_year)},
                    {"content-length", std::to_string(file.body.size())}};
  if (file.content_type) answer.headers.emplace_back("content-type", std::move(*file.content_type));
  if (file.content_range) answer.headers.emplace_back("content-range", std::move(*file.content_range));
  answer.body = std::move(file.body);
  return answer;
}

Answer serve_scheme_request(Source* source, const Request& request) {
  const auto route = route_scheme_path(request.path);
  // Checked before the source, so a bad path is a 404 even while the application is opening.
  if (!route) return plain(404, nothing_there_sentence);
  if (!source) return plain(503, still_opening_sentence);
  Result<FetchedFile> read;
  try {
    if (route->kind == Route::Kind::picture) {
      read = source->member_picture(route->id);
    } else {
      // Owns the text that the view passed below points into, so it has to live through the call.
      const auto range = range_of(request.headers);
      read =
          source->read_asset_bytes(route->id, range ? std::optional<std::string_view>(*range) : std::nullopt);
    }
  } catch (const std::exception& e) {
    // A throwing read becomes an ordinary failure and ends as a 404 with this sentence.
    read = std::unexpected(std::string("Plovern failed unexpectedly: ") + e.what());
  }
  if (!read) return plain(404, read.error());
  return answer_file(std::move(*read));
}

}  // namespace plovern_lib::scheme
