/*
 * Fetches one address under a single deadline, a body cap and a check of every redirect. Each
 * address, first or redirected, passes through `checked_address` before a request is made for it.
 * Unless loopback is allowed, each exchange also carries `refuse_local_peer`, which judges the
 * numeric peer address, because a harmless-looking host name can resolve to a local one.
 */
#include "desktop/fetch/outbound.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fmt/format.h>

#include <array>
#include <memory>

#include "desktop/cloud/error.h"
#include "desktop/result.h"

namespace plovern_lib::fetch {
namespace {

// Lets a `unique_ptr` free the curl handle on every early return.
struct UrlHandle {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// Other 3xx statuses, such as 304, are treated as final answers.
bool is_redirect(std::uint16_t status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Expects the four bytes in network order. Covers 127.x.x.x, 0.x.x.x and 169.254.x.x; private
// ranges such as 10.x.x.x are not counted as local.
bool local_v4(const unsigned char* a) {
  return a[0] == 127 || a[0] == 0 || (a[0] == 169 && a[1] == 254);
}

}  // namespace

std::optional<std::string> refuse_local_peer(std::string_view ip) {
  // `inet_pton` needs a terminated string, which a view does not promise.
  const std::string text(ip);
  std::array<unsigned char, 16> bytes{};
  bool local = false;
  if (inet_pton(AF_INET, text.c_str(), bytes.data()) == 1) {
    local = local_v4(bytes.data());
  } else if (inet_pton(AF_INET6, text.c_str(), bytes.data()) == 1) {
    static constexpr std::array<unsigned char, 16> loopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static constexpr std::array<unsigned char, 16> unspecified{};
    const bool mapped =
        std::all_of(bytes.begin(), bytes.begin() + 10, [](unsigned char b) { return b == 0; }) &&
        bytes[10] == 0xff && bytes[11] == 0xff;
    // The mask keeps the top two bits of the second byte, which makes the link-local range fe80 to
    // febf: 0xbf & 0xc0 is 0x80 and matches, 0xc0 & 0xc0 is 0xc0 and does not.
    local = bytes == loopback || bytes == unspecified || (bytes[0] == 0xfe && (bytes[1] & 0xc0) == 0x80) ||
            (mapped && local_v4(bytes.data() + 12));
  } else {
    // curl always names the peer by its number; anything else is not trusted.
    return fmt::format("the address {} could not be checked", text);
  }
  if (!local) return std::nullopt;
  return std::string(
      "the address points to this computer or its local link, which Plovern does not fetch from");
}

Result<std::string> checked_address(std::string_view url, std::string_view base) {
  std::unique_ptr<CURLU, UrlHandle> u(curl_url());
  if (!u) return std::unexpected(std::string("the address could not be read"));
  // Lets curl parse schemes it does not support itself, so that they reach the scheme check below
  // and get its message.
  const unsigned flags = CURLU_NON_SUPPORT_SCHEME;
  if (!base.empty() && curl_url_set(u.get(), CURLUPART_URL, std::string(base).c_str(), flags) != CURLUE_OK)
    return std::unexpected(std::string("the address could not be read"));
  if (curl_url_set(u.get(), CURLUPART_URL, std::string(url).c_str(), flags) != CURLUE_OK)
    return std::unexpected(fmt::format("{} is not a web address", url));
  char* scheme = nullptr;
  if (curl_url_get(u.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK)
    return std::unexpected(fmt::format("{} is not a web address", url));
  // Copied because curl allocated the text and it is freed on the next line.
  const std::string s(scheme);
  curl_free(scheme);
  if (s != "http" && s != "https")
    return std::unexpected(std::string("only http and https addresses are fetched"));
  char* full = nullptr;
  if (curl_url_get(u.get(), CURLUPART_URL, &full, 0) != CURLUE_OK)
    return std::unexpected(fmt::format("{} is not a web address", url));
  std::string out(full);
  curl_free(full);
  return out;
}

std::expected<OutboundAnswer, OutboundFailure> fetch_outbound_answer(cloud::HttpClient& http,
                                                                     const OutboundRequest& request,
                                                                     std::stop_token stop) {
  using Kind = OutboundFailure::Kind;
  auto fail = [](Kind kind, std::string text) {
    return std::unexpected(OutboundFailure{kind, std::move(text), std::nullopt, false});
  };
  auto url = checked_address(request.url);
  if (!url) return fail(Kind::refused, std::move(url.error()));
  // Fixed once, before the loop, so redirects share the time instead of renewing it.
  const auto deadline = std::chrono::steady_clock::now() + request.timeout;
  for (int hop = 0;; ++hop) {
    // With a time-out of 300 ms and a first hop that took 250, the second gets at most 50. The
    // cast drops fractions, so less than a millisecond counts as none.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return fail(Kind::transport, "the address took too long to answer");
    cloud::HttpRequest exchange;
    exchange.url = *url;
    exchange.timeout = left;
    exchange.max_body = request.max_bytes;
    exchange.refuse_long_announcement = true;
    if (!request.user_agent.empty()) exchange.headers.emplace_back("User-Agent", request.user_agent);
    // Set on each hop's own request, so a public address can't redirect to a local one unnoticed.
    if (!request.allow_loopback) exchange.refuse_peer = &refuse_local_peer;
    auto answer = http.perform(exchange, stop);
    if (!answer) {
      auto& failure = answer.error();
      if (failure.too_large)
        return std::unexpected(OutboundFailure{
            Kind::too_large, fmt::format("the body is larger than {} bytes", request.max_bytes),
            failure.announced_length, failure.after_headers});
      return std::unexpected(OutboundFailure{Kind::transport, std::move(failure.text), std::nullopt,
                                             failure.after_headers});
    }
    // Comes before the status check, which would otherwise turn redirects into failures. They are
    // followed even with `any_status`.
    if (is_redirect(answer->status)) {
      const auto location = answer->header("location");
      if (!location)
        return fail(Kind::transport, fmt::format("the address answered {} with nowhere to go",
                                                 cloud::status_with_reason(answer->status)));
      // `hop` counts the redirects already followed. The tenth arrives at hop 9 and is followed;
      // the eleventh arrives at hop 10 and fails, so at most eleven requests are made.
      if (hop == max_redirects)
        return fail(Kind::transport, fmt::format("the address redirected more than {} times", max_redirects));
      // Resolved against the address that just answered, not the one first asked for.
      auto next = checked_address(*location, *url);
      if (!next) return fail(Kind::refused, std::move(next.error()));
      url = std::move(next);
      continue;
    }
    if (!request.any_status && (answer->status < 200 || answer->status > 299))
      return fail(Kind::transport, fmt::format("the address answered {}", cloud::status_with_reason(answer->status)));
    return OutboundAnswer{std::move(*url), answer->status, std::move(answer->headers), std::move(answer->body)};
  }
}

Result<OutboundAnswer> fetch_outbound(cloud::HttpClient& http, const OutboundRequest& request,
                                      std::stop_token stop) {
  auto answer = fetch_outbound_answer(http, request, stop);
  // Keeps only the sentence. Callers that need the kind or the announced length use
  // `fetch_outbound_answer`.
  if (!answer) return std::unexpected(std::move(answer.error().text));
  return std::move(*answer);
}

}  // namespace plovern_lib::fetch
