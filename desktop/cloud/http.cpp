#include "desktop/cloud/http.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace plovern_lib::cloud {

void ensure_curl_global() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {

struct Transfer {
  const HttpRequest* request = nullptr;
  CURL* handle = nullptr;
  // Times libcurl came to send the request: more than once when it sends it
  // again on a fresh connection after a reused one died.
  int sendings = 0;
  HttpResponse response;
  bool headers_done = false;
  bool too_large = false;
  // The body reached the cap of a request that keeps what it holds.
  bool kept_at_cap = false;
  // Body bytes that went past, and whether the part asked of a whole file
  // is held (the transfer then ends early).
  std::uint64_t passed = 0;
  bool part_held = false;
  // The whole passed what the request's `whole_past` allows.
  bool ended_past = false;
  std::optional<std::uint64_t> announced_length;
  std::optional<std::string> peer_refusal;
  std::stop_token stop;
  // When the last byte of the answer came, and whether waiting for the next
  // one ran past the request's `stall`.
  std::chrono::steady_clock::time_point last_byte = std::chrono::steady_clock::now();
  bool stalled = false;
  // Upload in pieces.
  std::size_t offset = 0;     // bytes handed over
  std::size_t piece_end = 0;  // end of the piece being handed over
  curl_slist* header_list = nullptr;
  char errbuf[CURL_ERROR_SIZE] = {};
  // A fault of one of our callbacks (an allocation that failed): nothing may
  // be thrown through curl, so it aborts the transfer and is thrown again
  // once curl is done with it.
  std::exception_ptr fault;
};

// Runs a callback's body for curl; a fault is kept in `t` and the callback
// answers `abort`.
template <class R, class Body>
R guarded(Transfer& t, R abort, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    t.fault = std::current_exception();
    return abort;
  }
}

// Whether curl has written any of the request, head or body, to the
// connection.
bool wrote_any(CURL* h) {
  long head = 0;
  curl_off_t body = 0;
  curl_easy_getinfo(h, CURLINFO_REQUEST_SIZE, &head);
  curl_easy_getinfo(h, CURLINFO_SIZE_UPLOAD_T, &body);
  return head > 0 || body > 0;
}

// Whether any of the request may have reached the server: curl wrote some
// of it, or had come as far as sending it.
bool request_went_out(CURL* h) {
  curl_off_t pretransfer = 0;
  curl_easy_getinfo(h, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
  return wrote_any(h) || pretransfer > 0;
}

// Of a request that ended with no answer: whether any of it went out, told
// for all but a GET.
Sent sent_of(CURL* h, const HttpRequest& request) {
  if (may_go_out_twice(request)) return Sent::untold;
  return request_went_out(h) ? Sent::some : Sent::none;
}

// Called each time curl is about to send the request, on a new or a reused
// connection. When a reused connection ends before any byte of an answer,
// libcurl sends the request again on a fresh one, whatever its method, its
// in-memory body rewound: a save the server read whole and applied (a crash
// after its commit, a proxy giving up on a slow backend) would be applied
// twice. So only a GET, or a request none of which was written, goes again.
int on_prereq(void* user, char* peer_ip, char*, int, int) {
  auto* t = static_cast<Transfer*>(user);
  return guarded(*t, int{CURL_PREREQFUNC_ABORT}, [&] {
    // Refused, the exchange fails as one that went out with no answer.
    if (++t->sendings > 1 && !may_go_out_twice(*t->request) && wrote_any(t->handle))
      return CURL_PREREQFUNC_ABORT;
    if (!t->request->refuse_peer) return CURL_PREREQFUNC_OK;
    t->peer_refusal = t->request->refuse_peer(peer_ip ? peer_ip : "");
    return t->peer_refusal ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
  });
}

std::optional<std::uint64_t> decimal_header(const HttpResponse& response, std::string_view name) {
  const auto text = response.header(name);
  std::uint64_t value = 0;
  if (!text || text->empty() ||
      std::from_chars(text->data(), text->data() + text->size(), value).ptr != text->data() + text->size())
    return std::nullopt;
  return value;
}

// The answer's Content-Length when it counts the bytes as they come (no
// content coding).
std::optional<std::uint64_t> plain_length(const HttpResponse& response) {
  if (response.header("Content-Encoding")) return std::nullopt;
  return decimal_header(response, "Content-Length");
}

// Room for the body its answer announces, made once before the first byte:
// a body grown piece by piece copies itself at each doubling and may end
// holding twice its size.
void reserve_body(Transfer& t) {
  const HttpRequest& request = *t.request;
  const std::uint16_t status = t.response.status;
  if (request.take_body || status < 200 || status > 299) return;
  const auto announced = plain_length(t.response);
  if (!announced) return;
  std::uint64_t room = std::min<std::uint64_t>(*announced, request.max_body);
  if (request.part_of_whole && status == 200)
    room = std::min(room, request.part_of_whole->last - request.part_of_whole->first + 1);
  t.response.body.reserve(static_cast<std::size_t>(room));
}

std::size_t take_header(Transfer* t, char* data, std::size_t size, std::size_t count) {
  t->last_byte = std::chrono::steady_clock::now();
  const std::size_t n = size * count;
  std::string_view line(data, n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    t->response.headers.clear();
    const auto sp = line.find(' ');
    if (sp != std::string_view::npos) {
      unsigned status = 0;
      for (std::size_t i = sp + 1; i < line.size() && i < sp + 4; ++i) {
        if (line[i] < '0' || line[i] > '9') break;
        status = status * 10 + static_cast<unsigned>(line[i] - '0');
      }
      t->response.status = static_cast<std::uint16_t>(status);
    }
  } else if (line.empty()) {
    if (t->response.status >= 200 || t->response.status == 101) t->headers_done = true;
    if (t->request->refuse_long_announcement && t->response.status >= 200 && t->response.status <= 299) {
      const auto announced = decimal_header(t->response, "Content-Length");
      if (announced && *announced > t->request->max_body) {
        t->too_large = true;
        t->announced_length = announced;
        return 0;  // aborts the transfer before the body
      }
    }
    reserve_body(*t);
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    t->response.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  return n;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  return guarded(*t, std::size_t{0}, [&] { return take_header(t, data, size, count); });
}

// Whether a whole file sent for a part, without its length, has passed the
// length its caller expects; if so the answer is kept with the count so far
// as its length. (With a length, the part's end ends it, naming that.)
bool whole_passed_its_end(Transfer& t) {
  const HttpRequest& request = *t.request;
  if (!request.whole_past || !request.part_of_whole || !t.headers_done || t.response.status != 200 ||
      plain_length(t.response) || !request.whole_past(t.passed))
    return false;
  t.response.whole_length = t.passed;
  t.ended_past = true;
  return true;
}

// A 200 where a part was asked: the part's bytes are kept, the rest only
// counted.
std::size_t on_whole_of_part(Transfer& t, const char* data, std::size_t n) {
  const HttpRequest::Part& part = *t.request->part_of_whole;
  const std::uint64_t begin = t.passed;
  t.passed += n;
  const std::uint64_t from = std::max(begin, part.first);
  const std::uint64_t to = std::min(t.passed, part.last + 1);
  if (from < to) {
    if (to - from > t.request->max_body - std::min(t.request->max_body, t.response.body.size())) {
      t.too_large = true;
      return 0;
    }
    t.response.body.append(data + (from - begin), to - from);
  }
  if (t.passed > part.last) {
    // The rest need not pass when the answer says how long it is.
    const auto length = plain_length(t.response);
    if (length && *length >= t.passed) {
      t.response.whole_length = *length;
      t.part_held = true;
      return 0;  // ends the transfer; conclude() keeps the answer
    }
  }
  if (whole_passed_its_end(t)) return 0;
  return n;
}

std::size_t take_body(Transfer* t, char* data, std::size_t size, std::size_t count) {
  t->last_byte = std::chrono::steady_clock::now();
  const std::size_t n = size * count;
  const std::uint16_t status = t->response.status;
  if (t->request->take_body && status >= 200 && status <= 299)
    return t->request->take_body(std::string_view(data, n)) ? n : 0;
  if (t->request->part_of_whole && status == 200) return on_whole_of_part(*t, data, n);
  if (t->request->keep_at_cap) {
    t->response.body.append(data, n);
    if (t->response.body.size() < t->request->max_body) return n;
    t->kept_at_cap = true;
    return 0;  // ends the transfer; conclude() keeps the answer
  }
  // curl hands over decoded bytes, so a small compressed body that inflates
  // without end stops here too.
  if (n > t->request->max_body - std::min(t->request->max_body, t->response.body.size())) {
    t->too_large = true;
    return 0;  // aborts the transfer
  }
  t->response.body.append(data, n);
  return n;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  return guarded(*t, std::size_t{0}, [&] { return take_body(t, data, size, count); });
}

std::size_t give_piece(Transfer* t, char* buffer, std::size_t size, std::size_t count) {
  UploadPieces& pieces = *t->request->pieces;
  const std::size_t room = size * count;
  if (t->offset >= pieces.data.size()) return 0;
  if (t->offset == t->piece_end) {
    // The client asks for the next piece: report its end, then hand it over.
    t->piece_end = std::min(pieces.data.size(), t->offset + UploadPieces::piece_size);
    if (pieces.progress) pieces.progress(t->piece_end);
  }
  const std::size_t n = std::min(room, t->piece_end - t->offset);
  std::memcpy(buffer, pieces.data.data() + t->offset, n);
  t->offset += n;
  return n;
}

std::size_t on_read(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  return guarded(*t, std::size_t{CURL_READFUNC_ABORT}, [&] { return give_piece(t, buffer, size, count); });
}

int check_progress(Transfer* t, curl_off_t body_length, curl_off_t body_received) {
  // An answer whose every announced byte has come is let end rather than
  // stopped: curl is done with it at once, and libcurl 7.88 loses the
  // decoders of a compressed answer stopped just after its last byte.
  if (t->stop.stop_requested()) return body_length > 0 && body_received >= body_length ? 0 : 1;
  if (t->request->stall && std::chrono::steady_clock::now() - t->last_byte > *t->request->stall) {
    t->stalled = true;
    return 1;
  }
  // A server that sent too much and then holds the connection sends no
  // more bytes to look at: the wait itself ends it.
  if (whole_passed_its_end(*t)) return 1;
  return 0;
}

int transfer_progress(void* user, curl_off_t body_length, curl_off_t body_received, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return guarded(*t, 1, [&] { return check_progress(t, body_length, body_received); });
}

}  // namespace

const std::string_view went_out_sentence =
    "the request went out but no answer came, so the server may have applied it";

bool may_go_out_twice(const HttpRequest& request) {
  return request.method == "GET";
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<std::string> find_header(const Headers& headers, std::string_view name) {
  for (const auto& [k, v] : headers)
    if (ascii_iequals(k, name)) return v;
  return std::nullopt;
}

std::optional<std::string> HttpResponse::header(std::string_view name) const {
  return find_header(headers, name);
}

std::string too_large_sentence(std::size_t cap) {
  if (cap % (1u << 20) == 0) return fmt::format("the server's answer is larger than {} MiB", cap >> 20);
  return fmt::format("the server's answer is larger than {} bytes", cap);
}

std::string stall_sentence(std::chrono::milliseconds stall) {
  if (stall.count() % 1000 == 0)
    return fmt::format("the server sent nothing for {} seconds", stall.count() / 1000);
  return fmt::format("the server sent nothing for {} ms", stall.count());
}

std::string_view host_of(std::string_view url) {
  auto at = url.find("://");
  if (at == std::string_view::npos) return {};
  url.remove_prefix(at + 3);
  const auto end = url.find_first_of("/?#");
  std::string_view authority = url.substr(0, end);
  if (const auto user = authority.rfind('@'); user != std::string_view::npos)
    authority.remove_prefix(user + 1);
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    return authority.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
  }
  return authority.substr(0, authority.find(':'));
}

std::string failure_text(std::vector<std::string> texts, std::string_view url) {
  const std::string_view host = host_of(url);
  std::string base(url);
  if (const auto q = base.find_first_of("?#"); q != std::string::npos) base.resize(q);
  for (auto& t : texts) {
    for (const std::string_view needle : {std::string_view(url), std::string_view(base)}) {
      if (needle.empty()) continue;
      for (auto at = t.find(needle); at != std::string::npos; at = t.find(needle, at))
        t.erase(at, needle.size());
    }
    // The host only as a whole name, never inside a word ("h" in "reached").
    const auto host_char = [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
    };
    for (auto at = host.empty() ? std::string::npos : t.find(host); at != std::string::npos;
         at = t.find(host, at)) {
      const bool starts = at == 0 || !host_char(t[at - 1]);
      const bool ends = at + host.size() == t.size() || !host_char(t[at + host.size()]);
      if (starts && ends)
        t.erase(at, host.size());
      else
        at += 1;
    }
    // Tidy what the removal left: doubled spaces and a space before punctuation.
    std::string tidy;
    for (const char ch : t) {
      if (ch == ' ' && (tidy.empty() || tidy.back() == ' ')) continue;
      tidy.push_back(ch);
    }
    while (!tidy.empty() && (tidy.back() == ' ' || tidy.back() == ':')) tidy.pop_back();
    t = std::move(tidy);
  }
  // A text another one holds says nothing more: curl's own sentence
  // ("Couldn't connect to server") ends its detailed one. Of equal texts the
  // first stays.
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string& t = texts[i];
    if (t.empty()) continue;
    bool held = false;
    for (std::size_t j = 0; j < texts.size() && !held; ++j)
      held = j != i && texts[j].find(t) != std::string::npos && (texts[j] != t || j < i);
    if (!held) kept.push_back(t);
  }
  std::string out;
  for (const auto& k : kept) {
    if (!out.empty()) out += ": ";
    out += k;
  }
  return out;
}

struct HttpClient::Pool {
  // Guards idle and idle_multis; held only to take or return a handle.
  std::mutex mutex;
  std::vector<CURL*> idle;
  // Multi handles keep their connections for the next batch.
  std::vector<CURLM*> idle_multis;
  ~Pool() {
    for (CURLM* m : idle_multis) curl_multi_cleanup(m);
    for (CURL* h : idle) curl_easy_cleanup(h);
  }
  CURLM* take_multi() {
    {
      std::lock_guard lock(mutex);
      if (!idle_multis.empty()) {
        CURLM* m = idle_multis.back();
        idle_multis.pop_back();
        return m;
      }
    }
    return curl_multi_init();
  }
  // Giving back never throws (it runs on the way out of a fault): a handle
  // with no room to be kept is cleaned up.
  template <class Handle, class Cleanup>
  void keep(std::vector<Handle*>& kept, Handle* h, Cleanup cleanup) noexcept {
    try {
      std::lock_guard lock(mutex);
      kept.push_back(h);
    } catch (...) {
      cleanup(h);
    }
  }
  void give_multi(CURLM* m) noexcept { keep(idle_multis, m, curl_multi_cleanup); }
  CURL* take() {
    {
      std::lock_guard lock(mutex);
      if (!idle.empty()) {
        CURL* h = idle.back();
        idle.pop_back();
        curl_easy_reset(h);
        return h;
      }
    }
    return curl_easy_init();
  }
  void give(CURL* h) noexcept { keep(idle, h, curl_easy_cleanup); }
};

namespace {

// Every option of one exchange on its handle; `t` must outlive the transfer.
void set_up(CURL* h, const HttpSettings& settings, const HttpRequest& request, Transfer& t) {
  t.last_byte = std::chrono::steady_clock::now();  // a stall counts from the start
  t.handle = h;
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (settings.ca_file) curl_easy_setopt(h, CURLOPT_CAINFO, settings.ca_file->c_str());
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
  // Idle connections stay in the pool; curl checks a reused one before use.
  // A save takes only one used lately (HttpSettings::save_reuse_within):
  // curl counts the idle time in whole seconds and refuses past the age.
  const long save_age = std::max<long>(0, static_cast<long>(settings.save_reuse_within.count()) - 1);
  curl_easy_setopt(h, CURLOPT_MAXAGE_CONN, may_go_out_twice(request) ? 86'400L : save_age);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connect_timeout.count()));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, t.errbuf);
  if (request.receive_buffer > 0)
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE,
                     static_cast<long>(std::min<std::size_t>(request.receive_buffer, CURL_MAX_READ_SIZE)));
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &transfer_progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);

  if (request.refuse_peer || !may_go_out_twice(request)) {
    curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, &on_prereq);
    curl_easy_setopt(h, CURLOPT_PREREQDATA, &t);
  }

  curl_slist* list = nullptr;
  for (const auto& [name, value] : request.headers)
    list = curl_slist_append(list, (name + ": " + value).c_str());
  // No "Expect: 100-continue" round trip before a body.
  list = curl_slist_append(list, "Expect:");
  t.header_list = list;

  if (request.pieces) {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.pieces->data.size()));
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &on_read);
    curl_easy_setopt(h, CURLOPT_READDATA, &t);
    curl_easy_setopt(h, CURLOPT_UPLOAD_BUFFERSIZE, static_cast<long>(UploadPieces::piece_size));
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  } else if (request.body || request.method == "POST" || request.method == "PUT" ||
             request.method == "PATCH") {
    // A POST without a body still says so: "Content-Length: 0".
    static const char empty[] = "";
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body ? request.body->size() : 0));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body ? request.body->data() : empty);
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  } else if (request.method == "HEAD") {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else if (request.method != "GET") {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);
}

// The exchange's outcome once curl is done with it; the handle may then go
// back to the pool.
std::expected<HttpResponse, TransportFailure> conclude(CURL* h, CURLcode rc, Transfer& t) {
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
  curl_slist_free_all(t.header_list);
  t.header_list = nullptr;
  if (t.fault) std::rethrow_exception(std::exchange(t.fault, nullptr));

  if (rc == CURLE_WRITE_ERROR && (t.kept_at_cap || t.part_held)) return std::move(t.response);
  if ((rc == CURLE_WRITE_ERROR || rc == CURLE_ABORTED_BY_CALLBACK) && t.ended_past &&
      !t.stop.stop_requested())
    return std::move(t.response);
  if (rc != CURLE_OK) {
    TransportFailure failure;
    failure.after_headers = t.headers_done;
    if (t.headers_done) failure.status = t.response.status;
    failure.stopped = rc == CURLE_ABORTED_BY_CALLBACK && t.stop.stop_requested();
    failure.too_large = t.too_large;
    failure.announced_length = t.announced_length;
    failure.peer_refused = t.peer_refusal.has_value();
    failure.stalled = rc == CURLE_ABORTED_BY_CALLBACK && t.stalled && !failure.stopped;
    // A save that ended with no answer (the connection closed or reset, the
    // time-out, a body that could not be sent again) may still have been
    // applied once any of it went out: its caller must not take it for one
    // that never reached the server.
    if (!t.headers_done) failure.sent = sent_of(h, *t.request);
    if (failure.peer_refused)
      failure.text = *t.peer_refusal;
    else if (failure.too_large)
      failure.text = too_large_sentence(t.request->max_body);
    else if (failure.stopped)
      failure.text = stopped_exchange(failure.sent).error().text;
    else if (failure.stalled)
      failure.text = stall_sentence(*t.request->stall);
    else if (failure.sent == Sent::some)
      failure.text = went_out_sentence;
    else
      failure.text = failure_text({curl_easy_strerror(rc), t.errbuf}, t.request->url);
    return std::unexpected(std::move(failure));
  }
  long code = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
  t.response.status = static_cast<std::uint16_t>(code);
  if (t.request->part_of_whole && t.response.status == 200) t.response.whole_length = t.passed;
  return std::move(t.response);
}

// What an exchange answers when curl gives no handle for it.
Exchange no_handle() {
  TransportFailure failure;
  failure.text = "the HTTP client could not start";
  return std::unexpected(std::move(failure));
}

}  // namespace

struct CarriedExchange::State {
  HttpRequest request;
  CarriedKind kind = CarriedKind::json;
  std::optional<UploadPieces> pieces;
  std::shared_ptr<void> hold;
  std::stop_token stop;
  // Its time limit counts from its hand-over, whatever it waited for.
  std::chrono::steady_clock::time_point deadline;
  LeftTelling left_telling;
  // The carrier's multi handle, woken when the caller leaves; none when the
  // exchange ran on its caller's thread.
  CURLM* wake = nullptr;
  // Guards what follows.
  std::mutex mutex;
  std::condition_variable_any ended_cv;
  // The carrier has taken it: sent, or (unsent) being ended by the carrier.
  bool started = false;
  // Of a started one: ended by the carrier without being sent. Written by
  // the carrier's thread only.
  bool unsent = false;
  // Its caller's leaving has been told as going on. The carrier's thread's.
  bool told_left = false;
  // Its caller no longer waits.
  bool left = false;
  // When it left, so that the last to leave are the ones cut past the bound.
  std::chrono::steady_clock::time_point left_at;
  bool ended = false;
  std::optional<Exchange> outcome;
  std::exception_ptr fault;
  // Held while the caller's progress callback runs, so that it never runs
  // once its caller has gone.
  std::mutex listening_mutex;
  bool listening = true;  // guarded by listening_mutex
};

Exchange stopped_exchange(Sent sent) {
  TransportFailure failure;
  failure.stopped = true;
  failure.sent = sent;
  switch (sent) {
    case Sent::untold:
      failure.text = "the request was stopped";
      break;
    case Sent::none:
      failure.text = "the request was stopped before any of it went out, so it was not sent";
      break;
    case Sent::some:
      failure.text = "the request was stopped after it was sent, so the server may have applied it";
      break;
  }
  return std::unexpected(std::move(failure));
}

std::optional<Exchange> CarriedExchange::wait(std::stop_token stop) {
  State& s = *state_;
  std::shared_ptr<void> unsent_hold;
  std::unique_lock lock(s.mutex);
  bool ended = s.ended_cv.wait(lock, stop, [&] { return s.ended; });
  if (!ended && s.stop.stop_requested()) {
    // Its caller is stopped as the exchange itself is (the quit stops both):
    // it is not given up but ending, and its caller is told so. The carrier
    // ends every exchange once its stop fires (it is woken here in case it
    // had not yet looked at an unsent one).
    if (s.wake) curl_multi_wakeup(s.wake);
    s.ended_cv.wait(lock, [&] { return s.ended; });
    ended = true;
  }
  if (!ended) {
    s.left = true;
    s.left_at = std::chrono::steady_clock::now();
    goes_on_ = s.started && !s.unsent;
    // What was never sent holds nothing: the carrier only discards it.
    if (!s.started) unsent_hold = std::move(s.hold);
    // The carrier counts who still waits at once rather than at its next
    // look. It has not ended this exchange, so its handle is still there.
    if (s.wake) curl_multi_wakeup(s.wake);
  }
  lock.unlock();
  {
    std::lock_guard listening(s.listening_mutex);
    s.listening = false;
  }
  unsent_hold.reset();
  if (!ended) return std::nullopt;
  if (s.fault) std::rethrow_exception(s.fault);
  return std::move(s.outcome);
}

namespace {

using Steady = std::chrono::steady_clock;

struct Wake {
  CURLM* multi;
  void operator()() const noexcept { curl_multi_wakeup(multi); }
};
// A carried exchange on the carrier's multi handle.
struct Running {
  std::shared_ptr<CarriedExchange::State> state;
  Transfer transfer;
  // Wakes the carrier when the exchange is stopped.
  std::optional<std::stop_callback<Wake>> woken;
  // Its caller had left when the carrier last looked.
  bool given_up = false;
};
// The hold of an exchange cut off once some of it may have reached the
// server: kept, with nothing else of it, until its time limit would have
// ended it (or its stop).
struct Kept {
  Steady::time_point deadline;
  std::shared_ptr<void> hold;
  std::stop_token stop;
  std::optional<std::stop_callback<Wake>> woken;
};
using RunningMap = std::map<CURL*, std::unique_ptr<Running>>;
using KeptList = std::vector<std::unique_ptr<Kept>>;

std::size_t index_of(CarriedKind kind) {
  return kind == CarriedKind::json ? 0 : 1;
}

// What an exchange answers whose time limit passed before it could be sent.
Exchange unsent_in_time(const HttpRequest& request) {
  TransportFailure failure;
  failure.text = fmt::format("{}: it could not be sent within its {} ms",
                             curl_easy_strerror(CURLE_OPERATION_TIMEDOUT), request.timeout.count());
  return std::unexpected(std::move(failure));
}

// Of a request stopped before it was started: whether any of it went out,
// told for all but a GET.
Sent unsent_of(const HttpRequest& request) {
  return may_go_out_twice(request) ? Sent::untold : Sent::none;
}

// What an exchange cut off past the bound of given-up ones ends with.
Exchange cut_off_exchange(bool went_out) {
  constexpr std::string_view why = "since too many saves whose callers gave up were still being sent";
  TransportFailure failure;
  failure.cut_off = went_out ? CutOff::after_sending : CutOff::before_sending;
  failure.sent = went_out ? Sent::some : Sent::none;
  failure.text =
      went_out ? fmt::format("it was cut off after it was sent, {}, so the server may have applied it", why)
               : fmt::format("it was not sent: it was cut off before any of it went out, {}", why);
  return std::unexpected(std::move(failure));
}

}  // namespace

// Lock order: the carrier's mutex, then an exchange's.
struct HttpClient::Carrier {
  using State = CarriedExchange::State;

  Carrier(HttpSettings settings, Pool& pool) : settings(settings), pool(pool), multi(pool.take_multi()) {
    if (multi) thread = std::jthread([this](std::stop_token quit) { run(quit); });
  }
  ~Carrier() {
    thread.request_stop();
    if (multi) curl_multi_wakeup(multi);
    if (thread.joinable()) thread.join();
    if (multi) pool.give_multi(multi);
  }

  void submit(std::shared_ptr<State> state) {
    state->wake = multi;
    {
      std::lock_guard lock(mutex);
      waiting[index_of(state->kind)].push_back(std::move(state));
      ++count;
    }
    curl_multi_wakeup(multi);
  }

  // Tells the caller, once the exchange is over; what it holds goes first.
  // Of one its caller left once sent, the outcome is told as its end.
  void finish(State& s, std::optional<Exchange> outcome, std::exception_ptr fault = nullptr) noexcept {
    std::shared_ptr<void> hold;
    {
      std::lock_guard lock(s.mutex);
      hold = std::move(s.hold);
    }
    hold.reset();
    // No longer counted by the time its caller hears of it.
    {
      std::lock_guard lock(mutex);
      --count;
    }
    bool left_sent = false;
    {
      std::lock_guard lock(s.mutex);
      s.ended = true;
      left_sent = s.left && s.started && !s.unsent;
      if (!s.left) {
        s.outcome = std::move(outcome);
        s.fault = fault;
      }
    }
    s.ended_cv.notify_all();
    if (!left_sent || !outcome) return;
    // One that ended before the carrier counted its caller's leaving went on
    // all the same; one cut off or stopped is told by its end alone.
    const bool cut = !*outcome && outcome->error().cut_off != CutOff::no;
    if (!s.told_left && !cut && !s.stop.stop_requested()) tell_going_on(s);
    if (!s.left_telling.ended) return;
    try {
      s.left_telling.ended(std::move(*outcome));
    } catch (...) {
      // Telling of an exchange never stops the carrier.
    }
  }

  // Discards what its caller left before it was sent, and takes out (as
  // started, unsent) what was stopped (the quit) or waited its whole time
  // limit for room: neither waits on for room that may not free.
  struct Pruned {
    std::vector<std::shared_ptr<State>> stopped;
    std::vector<std::shared_ptr<State>> expired;
  };
  Pruned prune(Steady::time_point now) {
    Pruned pruned;
    std::lock_guard lock(mutex);
    for (auto& queue : waiting) {
      auto gone = std::ranges::remove_if(queue, [&](const std::shared_ptr<State>& s) {
        std::lock_guard state_lock(s->mutex);
        if (s->left) {
          --count;
          return true;
        }
        if (s->stop.stop_requested())
          pruned.stopped.push_back(s);
        else if (now >= s->deadline)
          pruned.expired.push_back(s);
        else
          return false;
        s->started = s->unsent = true;
        return true;
      });
      queue.erase(gone.begin(), gone.end());
    }
    return pruned;
  }

  // The next exchange of `kind` to start, while fewer than the bound of its
  // kind whose callers wait are running.
  std::shared_ptr<State> next_to_start(CarriedKind kind) {
    const std::size_t k = index_of(kind);
    std::lock_guard lock(mutex);
    while (!waiting[k].empty() && waited[k] < carried_at_once) {
      auto next = std::move(waiting[k].front());
      waiting[k].pop_front();
      // Its caller may have left since the prune, and may leave from now
      // on only as one whose exchange was started.
      std::lock_guard state_lock(next->mutex);
      if (next->left) {
        --count;
        continue;
      }
      next->started = true;
      next->unsent = next->stop.stop_requested();
      return next;
    }
    return nullptr;
  }

  void start_waiting(RunningMap& running) {
    auto pruned = prune(Steady::now());
    for (auto& s : pruned.stopped) finish(*s, stopped_exchange(unsent_of(s->request)));
    for (auto& s : pruned.expired) finish(*s, unsent_in_time(s->request));
    for (const CarriedKind kind : {CarriedKind::json, CarriedKind::upload})
      while (auto next = next_to_start(kind)) start(running, next);
  }

  void start(RunningMap& running, const std::shared_ptr<State>& next) {
    if (next->unsent) {
      finish(*next, stopped_exchange(unsent_of(next->request)));
      return;
    }
    // What remains of its time limit (the prune ended those with none left).
    next->request.timeout =
        std::max(std::chrono::milliseconds(1),
                 std::chrono::ceil<std::chrono::milliseconds>(next->deadline - Steady::now()));
    CURL* h = pool.take();
    if (!h) {
      finish(*next, no_handle());
      return;
    }
    try {
      auto r = std::make_unique<Running>();
      r->state = next;
      r->transfer.request = &next->request;
      r->transfer.stop = next->stop;
      set_up(h, settings, next->request, r->transfer);
      r->woken.emplace(next->stop, Wake{multi});
      running.emplace(h, std::move(r));
      curl_multi_add_handle(multi, h);
      ++waited[index_of(next->kind)];
    } catch (...) {
      pool.give(h);
      finish(*next, std::nullopt, std::current_exception());
    }
  }

  // Takes a running exchange off the multi handle; what it held is freed
  // once the caller of this is done with it.
  std::unique_ptr<Running> take_off(RunningMap& running, RunningMap::iterator it) {
    CURL* h = it->first;
    curl_multi_remove_handle(multi, h);
    auto r = std::move(it->second);
    running.erase(it);
    r->woken.reset();
    if (r->given_up)
      --given_up;
    else
      --waited[index_of(r->state->kind)];
    return r;
  }

  void end_one(RunningMap& running, CURL* h, std::optional<CURLcode> rc) {
    auto it = running.find(h);
    if (it == running.end()) return;
    auto r = take_off(running, it);
    std::optional<Exchange> outcome;
    std::exception_ptr fault;
    try {
      if (rc)
        outcome = conclude(h, *rc, r->transfer);
      else
        outcome = stopped_exchange(sent_of(h, r->state->request));
    } catch (...) {
      fault = std::current_exception();
    }
    curl_slist_free_all(r->transfer.header_list);
    r->transfer.header_list = nullptr;
    pool.give(h);
    finish(*r->state, std::move(outcome), fault);
  }

  // Counts the started exchanges whose callers left since the last look;
  // each that takes the given-up ones past the bound is cut off.
  void count_leavers(RunningMap& running, KeptList& kept) {
    // Counted in the order they left, whatever order the carrier finds them in.
    std::vector<std::pair<Steady::time_point, CURL*>> leavers;
    for (auto& [h, r] : running) {
      if (r->given_up) continue;
      std::lock_guard lock(r->state->mutex);
      if (r->state->left) leavers.emplace_back(r->state->left_at, h);
    }
    std::ranges::sort(leavers);
    std::vector<CURL*> past_bound;
    std::vector<std::shared_ptr<State>> going_on;
    for (const auto& [at, h] : leavers) {
      Running& r = *running.at(h);
      r.given_up = true;
      --waited[index_of(r.state->kind)];
      if (++given_up > carried_at_once)
        past_bound.push_back(h);
      else if (!r.state->stop.stop_requested())
        going_on.push_back(r.state);
    }
    // Told once its fate is known: one being stopped, or cut off, is told
    // by its end alone.
    for (const auto& s : going_on) tell_going_on(*s);
    for (CURL* h : past_bound) cut_off(running, h, kept);
  }

  static void tell_going_on(State& s) noexcept {
    s.told_left = true;
    if (!s.left_telling.goes_on) return;
    try {
      s.left_telling.goes_on();
    } catch (...) {
      // Telling of an exchange never stops the carrier.
    }
  }

  // Aborts the transfer and frees its handle, connection and body; its hold
  // stays until its time limit if the server may have some of it.
  void cut_off(RunningMap& running, CURL* h, KeptList& kept) {
    auto r = take_off(running, running.find(h));
    const bool went_out = request_went_out(h);
    curl_slist_free_all(r->transfer.header_list);
    r->transfer.header_list = nullptr;
    pool.give(h);
    State& s = *r->state;
    std::shared_ptr<void> hold;
    {
      std::lock_guard lock(s.mutex);
      hold = std::move(s.hold);
    }
    if (went_out && hold && Steady::now() < s.deadline && !s.stop.stop_requested()) {
      try {
        auto k = std::make_unique<Kept>();
        k->deadline = s.deadline;
        k->stop = s.stop;
        k->woken.emplace(s.stop, Wake{multi});
        kept.push_back(std::move(k));
        kept.back()->hold = std::move(hold);
        std::lock_guard lock(mutex);
        ++kept_count;
      } catch (...) {
        // No room to keep it: the hold goes now, as at its end.
      }
    }
    hold.reset();
    finish(s, cut_off_exchange(went_out));
  }

  // Lets the kept holds go whose time limits have passed or that were
  // stopped; at the carrier's end, all of them.
  void let_go_kept(KeptList& kept, bool all) {
    const auto now = Steady::now();
    // The holds go under the lock that guards their count, so that no one
    // sees a hold gone that is still counted, or the other way round.
    // Letting a hold go takes only the edit keys' own lock.
    std::lock_guard lock(mutex);
    kept_count -= std::erase_if(
        kept, [&](const auto& k) { return all || now >= k->deadline || k->stop.stop_requested(); });
  }

  // How long the carrier may sleep before its next look, if nothing wakes
  // it: idle, a minute; while it carries anything (and so while anything
  // waits for room), at most a second (curl's timers, stops); and no later
  // than the first time limit of what waits or is kept.
  int next_look(const RunningMap& running, const KeptList& kept) const {
    const auto now = Steady::now();
    auto until = now + std::chrono::seconds(running.empty() ? 60 : 1);
    for (const auto& k : kept) until = std::min(until, k->deadline);
    {
      std::lock_guard lock(mutex);
      for (const auto& queue : waiting)
        for (const auto& s : queue) until = std::min(until, s->deadline);
    }
    return static_cast<int>(std::clamp<std::int64_t>(
        std::chrono::ceil<std::chrono::milliseconds>(until - now).count(), 0, 60'000));
  }

  void run(std::stop_token quit) {
    RunningMap running;
    KeptList kept;
    while (!quit.stop_requested()) {
      count_leavers(running, kept);
      start_waiting(running);
      const std::size_t running_before_ends = running.size();
      int active = 0;
      curl_multi_perform(multi, &active);
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE) end_one(running, message->easy_handle, message->data.result);
      // A stopped exchange ends now rather than at curl's next look at it.
      std::vector<CURL*> stopped;
      for (auto& [h, r] : running)
        if (r->state->stop.stop_requested()) stopped.push_back(h);
      for (CURL* h : stopped) end_one(running, h, std::nullopt);
      // What those ends freed room for starts now: nothing else might wake
      // the carrier before the waiting ones' own limits.
      if (running.size() < running_before_ends) start_waiting(running);
      let_go_kept(kept, false);
      curl_multi_poll(multi, nullptr, 0, next_look(running, kept), nullptr);
    }
    while (!running.empty()) end_one(running, running.begin()->first, std::nullopt);
    std::vector<std::shared_ptr<State>> unsent;
    {
      std::lock_guard lock(mutex);
      for (auto& queue : waiting) {
        unsent.insert(unsent.end(), queue.begin(), queue.end());
        queue.clear();
      }
    }
    for (auto& s : unsent) finish(*s, stopped_exchange(unsent_of(s->request)));
    let_go_kept(kept, true);
  }

  const HttpSettings settings;
  Pool& pool;
  CURLM* const multi;
  // Guards waiting, count and kept_count.
  mutable std::mutex mutex;
  // Those not yet started, by kind, in the order they came.
  std::deque<std::shared_ptr<State>> waiting[2];
  std::size_t count = 0;
  std::size_t kept_count = 0;
  // The carrier's thread's own: the running exchanges of each kind whose
  // callers wait, and the running ones whose callers left.
  std::size_t waited[2] = {0, 0};
  std::size_t given_up = 0;
  std::jthread thread;  // last: it starts once the rest is made
};

// After the carrier's definition: the members' destructors need it whole.
HttpClient::HttpClient(HttpSettings settings) : settings_(settings), pool_(std::make_unique<Pool>()) {
  ensure_curl_global();
}
HttpClient::~HttpClient() = default;

CarriedExchange HttpClient::carry(HttpRequest request, CarriedKind kind, std::optional<UploadPieces> pieces,
                                  std::shared_ptr<void> hold, std::stop_token stop, LeftTelling left) {
  Carrier& carrier = carrier_of_client();
  auto state = std::make_shared<CarriedExchange::State>();
  state->request = std::move(request);
  state->kind = kind;
  state->pieces = std::move(pieces);
  state->hold = std::move(hold);
  state->stop = std::move(stop);
  state->deadline = Steady::now() + state->request.timeout;
  state->left_telling = std::move(left);
  if (state->pieces) {
    state->request.pieces = &*state->pieces;
    if (auto progress = std::exchange(state->pieces->progress, {}))
      state->pieces->progress = [s = state.get(), progress = std::move(progress)](std::uint64_t n) {
        std::lock_guard listening(s->listening_mutex);
        if (s->listening) progress(n);
      };
  }
  if (!carrier.multi) {
    // No multi handle to be had: the exchange runs here, seen through all
    // the same.
    state->started = true;
    auto outcome = perform(state->request, state->stop);
    state->hold.reset();
    state->ended = true;
    state->outcome = std::move(outcome);
    return CarriedExchange(std::move(state));
  }
  carrier.submit(state);
  return CarriedExchange(std::move(state));
}

HttpClient::Carrier& HttpClient::carrier_of_client() const {
  std::call_once(carrier_made_, [&] { carrier_ = std::make_unique<Carrier>(settings_, *pool_); });
  return *carrier_;
}

std::size_t HttpClient::carried() const {
  Carrier& carrier = carrier_of_client();
  std::lock_guard lock(carrier.mutex);
  return carrier.count;
}

std::size_t HttpClient::kept_after_cut() const {
  Carrier& carrier = carrier_of_client();
  std::lock_guard lock(carrier.mutex);
  return carrier.kept_count;
}

std::expected<HttpResponse, TransportFailure> HttpClient::perform(const HttpRequest& request,
                                                                  std::stop_token stop) {
  CURL* h = pool_->take();
  if (!h) return no_handle();
  Transfer t;
  t.request = &request;
  t.stop = stop;
  // The handle goes back whatever happens, a fault thrown on included.
  struct GiveBack {
    Pool& pool;
    CURL* h;
    Transfer& t;
    ~GiveBack() {
      curl_slist_free_all(t.header_list);
      pool.give(h);
    }
  } give_back{*pool_, h, t};
  set_up(h, settings_, request, t);
  const CURLcode rc = curl_easy_perform(h);
  return conclude(h, rc, t);
}

void HttpClient::perform_batch(Batch& batch, std::size_t in_flight, std::stop_token stop, std::size_t lanes) {
  lanes = std::clamp<std::size_t>(lanes, 1, std::max<std::size_t>(in_flight, 1));
  if (lanes == 1) {
    run_lane(batch, in_flight, stop);
    return;
  }
  // The lanes share the caller's batch, one of them at a time: `next` and
  // `done` never run at once, so the caller's callbacks need no lock. A
  // `done` answering false stops every lane, as a stop from outside does.
  std::mutex turn;  // guards the caller's batch and `ended`
  bool ended = false;
  std::stop_source halt;
  std::stop_callback from_outside(stop, [&halt] { halt.request_stop(); });
  // The first fault of a lane: the lanes stop and it is thrown again here.
  std::exception_ptr fault;
  Batch shared;
  shared.next = [&]() -> const HttpRequest* {
    std::lock_guard lock(turn);
    return ended ? nullptr : batch.next();
  };
  shared.done = [&](const HttpRequest& request, std::expected<HttpResponse, TransportFailure> outcome) {
    std::lock_guard lock(turn);
    if (ended) return false;
    if (!batch.done(request, std::move(outcome))) {
      ended = true;
      halt.request_stop();
    }
    return !ended;
  };
  // The total in flight stays `in_flight`, shared out among the lanes.
  auto share = [&](std::size_t lane) { return in_flight / lanes + (lane < in_flight % lanes ? 1 : 0); };
  auto lane_of = [&](std::size_t n) {
    try {
      run_lane(shared, n, halt.get_token());
    } catch (...) {
      std::lock_guard lock(turn);
      if (!fault) fault = std::current_exception();
      ended = true;
      halt.request_stop();
    }
  };
  {
    std::vector<std::jthread> others;
    try {
      for (std::size_t lane = 1; lane < lanes; ++lane)
        others.emplace_back([&lane_of, n = share(lane)] { lane_of(n); });
    } catch (...) {
      // No thread for a lane: the lanes started share the batch.
    }
    lane_of(share(0));
  }
  if (fault) std::rethrow_exception(fault);
}

void HttpClient::run_lane(Batch& batch, std::size_t in_flight, std::stop_token stop) {
  CURLM* multi = pool_->take_multi();
  if (!multi) {
    // No multi handle to be had: one after another on this thread.
    while (const HttpRequest* request = batch.next())
      if (!batch.done(*request, perform(*request, stop))) return;
    return;
  }
  struct GiveMulti {
    Pool& pool;
    CURLM* multi;
    ~GiveMulti() { pool.give_multi(multi); }
  } give_multi{*pool_, multi};
  {
    // Gone before the handle goes back to the pool.
    std::stop_callback wake(stop, [multi] { curl_multi_wakeup(multi); });
    std::map<CURL*, std::unique_ptr<Transfer>> running;
    // What still runs when the lane ends, a fault thrown on included, is
    // given up: aborted, without an answer.
    struct GiveUp {
      CURLM* multi;
      std::map<CURL*, std::unique_ptr<Transfer>>& running;
      Pool& pool;
      ~GiveUp() {
        for (auto& [h, t] : running) {
          curl_multi_remove_handle(multi, h);
          curl_slist_free_all(t->header_list);
          pool.give(h);
        }
      }
    } give_up{multi, running, *pool_};
    bool go_on = true;
    auto start_more = [&] {
      while (go_on && running.size() < std::max<std::size_t>(in_flight, 1) && !stop.stop_requested()) {
        const HttpRequest* request = batch.next();
        if (!request) return;
        CURL* h = pool_->take();
        if (!h) {
          go_on = batch.done(*request, no_handle());
          continue;
        }
        try {
          running.emplace(h, std::make_unique<Transfer>());
        } catch (...) {
          pool_->give(h);
          throw;
        }
        Transfer& t = *running.at(h);
        t.request = request;
        t.stop = stop;
        set_up(h, settings_, *request, t);
        curl_multi_add_handle(multi, h);
      }
    };
    start_more();
    while (go_on && !running.empty()) {
      int active = 0;
      if (curl_multi_perform(multi, &active) != CURLM_OK) break;
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* h = message->easy_handle;
        const CURLcode rc = message->data.result;
        auto it = running.find(h);
        curl_multi_remove_handle(multi, h);
        auto t = std::move(it->second);
        running.erase(it);
        struct GiveBack {
          Pool& pool;
          CURL* h;
          ~GiveBack() { pool.give(h); }
        } give_back{*pool_, h};
        auto outcome = conclude(h, rc, *t);
        if (go_on && !stop.stop_requested()) go_on = batch.done(*t->request, std::move(outcome));
      }
      if (stop.stop_requested()) go_on = false;
      start_more();
      if (go_on && !running.empty()) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
  }
}

}  // namespace plovern_lib::cloud
