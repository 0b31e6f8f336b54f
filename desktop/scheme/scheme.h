#pragma once

// The window's own URI scheme `plovern`: "pictures/{user id}" serves a member's
// picture of the working organisation, "{asset id}" the file of an asset of
// the library. Nothing else is served.
//
// `serve_scheme_request` is a plain blocking function; the shell runs it on a
// task of its own per request and hands the answer to the webview.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/result.h"
#include "desktop/scheme/fetched_file.h"

namespace plovern_lib::scheme {

inline constexpr std::string_view scheme_name = "plovern";
inline constexpr std::string_view nothing_there_sentence = "nothing at that address";
inline constexpr std::string_view still_opening_sentence = "Plovern is still opening";
inline constexpr std::string_view unreadable_sentence = "the file came back unreadable";
inline constexpr std::string_view cache_for_a_year = "private, max-age=31536000, immutable";

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Request {
  // The address's path; a query or fragment after it is ignored.
  std::string path;
  Headers headers;
};

struct Answer {
  std::uint16_t status = 200;
  Headers headers;
  Body body;
  bool operator==(const Answer&) const = default;
};

// What the scheme reads through. The application state implements it; until
// the state exists the shell passes none.
class Source {
 public:
  virtual ~Source() = default;
  // The member's picture; the failure is the sentence the user sees (a
  // signed-out answer has cleared the saved session already).
  virtual Result<FetchedFile> member_picture(std::string_view user_id) = 0;
  // The asset's file, whole or the range the window asked for.
  virtual Result<FetchedFile> read_asset_bytes(std::string_view asset_id,
                                                                   std::optional<std::string_view> range) = 0;
};

struct Route {
  enum class Kind : std::uint8_t { picture, asset } kind = Kind::asset;
  std::string id;
  bool operator==(const Route&) const = default;
};

// The route of a path: leading "/" stripped, never percent-decoded. None
// when it fits neither form.
std::optional<Route> route_scheme_path(std::string_view path);

// An id is non-empty and made only of ASCII letters, digits, "-" and "_".
bool is_scheme_id(std::string_view text);

// The request's "range" header when it is present and every byte of it is
// visible ASCII or a tab.
std::optional<std::string> range_of(const Headers& headers);

// Whether a header value from the server may be handed on: no byte below
// 0x20 but tab, and no 0x7F.
bool valid_header_value(std::string_view value);

// The whole answer to one request; `source` is none before the state exists.
Answer serve_scheme_request(Source* source, const Request& request);

// The answer made of a file read successfully, or the 502 when it cannot be built.
Answer answer_file(FetchedFile file);

}  // namespace plovern_lib::scheme
