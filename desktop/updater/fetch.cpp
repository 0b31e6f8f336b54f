/*
 * Performs one blocking GET through libcurl's easy interface and returns the status and body held
 * in memory. During the transfer libcurl calls back into on_data and on_progress, which share the
 * Transfer on fetch_url's stack: the cap and stop token go in, the body and the too_large mark
 * come out. Afterwards the result code is turned into an error text, and a completed transfer
 * counts as success whatever its HTTP status, so callers must look at the status themselves.
 */
#include "desktop/updater/fetch.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <memory>
#include <mutex>

#include "desktop/result.h"
#include "plovern/build_settings.h"

namespace plovern_lib::updates {
namespace {

struct Transfer {
  std::string body;
  std::uint64_t max_bytes = 0;
  bool too_large = false;
  std::stop_token stop;
};

// Returning anything but n makes libcurl fail with a general write error, so too_large keeps the
// real reason. A piece that would cross the cap is refused whole: with a cap of 10 and 8 bytes
// held, 2 more fit and 3 do not.
std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (t->body.size() + n > t->max_bytes) {
    t->too_large = true;
    return 0;  // aborts the transfer
  }
  t->body.append(data, n);
  return n;
}

// A nonzero return ends the transfer with CURLE_ABORTED_BY_CALLBACK, which fetch_url reports as
// stopped.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->stop.stop_requested() ? 1 : 0;
}

}  // namespace

Result<Fetched> fetch_url(std::string_view url, const FetchOptions& options,
                                              std::stop_token stop) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  const bool https = url.starts_with("https://");
  if (!https && !(options.allow_http && url.starts_with("http://"))) {
    return std::unexpected(std::string("the update address is not an HTTPS address"));
  }
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return std::unexpected(std::string("the download could not start"));
  Transfer transfer;
  transfer.max_bytes = options.max_bytes;
  transfer.stop = stop;
  // libcurl needs a null-terminated string, which a string_view does not promise.
  const std::string address(url);
  const char* protocols = options.allow_http ? "http,https" : "https";
  char error[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, address.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocols);
  // Redirects are held to the same schemes, or an HTTPS address could lead on to plain HTTP.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, options.timeout_seconds);
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  // Refuses early when the server announces too large a size; on_data catches bodies that announce
  // none.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_bytes));
  const std::string agent = fmt::format("Plovern/{}", build::version);
  curl_easy_setopt(c, CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  // libcurl leaves progress calls off by default, and without them a stop request would go
  // unnoticed.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  const CURLcode result = curl_easy_perform(c);
  // Tested before the other codes, because a refusal by on_data arrives here as a mere write
  // error.
  if (transfer.too_large || result == CURLE_FILESIZE_EXCEEDED) {
    return std::unexpected(fmt::format("the download is larger than {} bytes", options.max_bytes));
  }
  if (result == CURLE_ABORTED_BY_CALLBACK) return std::unexpected(std::string("the download was stopped"));
  if (result == CURLE_PARTIAL_FILE) return std::unexpected(std::string("the download was cut short"));
  if (result != CURLE_OK) {
    return std::unexpected(error[0] ? std::string(error) : std::string(curl_easy_strerror(result)));
  }
  Fetched fetched;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &fetched.status);
  fetched.body = std::move(transfer.body);
  return fetched;
}

}  // namespace plovern_lib::updates
