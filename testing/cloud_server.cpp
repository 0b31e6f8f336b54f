#include "testing/cloud_server.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "testing/tls_files.h"

namespace plovern_testing {

std::string Recorded::path() const {
  return target.substr(0, target.find('?'));
}

std::optional<std::string> Recorded::header(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (k.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < k.size() && same; ++i)
      same =
          std::tolower(static_cast<unsigned char>(k[i])) == std::tolower(static_cast<unsigned char>(name[i]));
    if (same) return v;
  }
  return std::nullopt;
}

Reply Reply::json(int status, std::string body) {
  Reply r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

Reply Reply::text(int status, std::string body, std::string content_type) {
  Reply r;
  r.status = status;
  r.body = std::move(body);
  r.content_type = std::move(content_type);
  return r;
}

Reply Reply::refusal(int status, std::string_view text) {
  return json(status, nlohmann::json{{"error", text}}.dump());
}

namespace {

// The byte at offset `at` of a served file.
char file_byte(std::uint64_t at) {
  return static_cast<char>((at * 31 + (at >> 20) * 7) & 0xFF);
}

// Writes `count` bytes of a served file from offset `from` to `out`. Within
// one MiB the bytes repeat every 256: each MiB's first 256 are worked out,
// the rest copied from them in doubling runs, so a large answer costs the
// stand-in about what reading a cached file would.
void fill_file_bytes(char* out, std::uint64_t from, std::uint64_t count) {
  constexpr std::uint64_t period = 256, mib = 1u << 20;
  for (std::uint64_t i = 0; i < count;) {
    const std::uint64_t run = std::min(count - i, mib - (from + i) % mib);
    char* const start = out + i;
    const std::uint64_t seed = std::min(run, period);
    for (std::uint64_t k = 0; k < seed; ++k) start[k] = file_byte(from + i + k);
    for (std::uint64_t done = seed; done < run;) {
      const std::uint64_t n = std::min(done, run - done);
      std::memcpy(start + done, start, n);
      done += n;
    }
    i += run;
  }
}

}  // namespace

std::string file_bytes(std::uint64_t from, std::uint64_t count) {
  std::string out(count, '\0');
  fill_file_bytes(out.data(), from, count);
  return out;
}

void ContentHash::mix(std::uint64_t word) {
  state_ = (state_ ^ word) * 1099511628211ull;
  state_ ^= state_ >> 29;
}

void ContentHash::add(std::string_view bytes) {
  length_ += bytes.size();
  while (pending_ > 0 && pending_ < 8 && !bytes.empty()) {
    tail_[pending_++] = static_cast<unsigned char>(bytes.front());
    bytes.remove_prefix(1);
  }
  if (pending_ == 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, tail_, 8);
    mix(word);
    pending_ = 0;
  }
  while (bytes.size() >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data(), 8);
    mix(word);
    bytes.remove_prefix(8);
  }
  for (const char c : bytes) tail_[pending_++] = static_cast<unsigned char>(c);
}

std::uint64_t ContentHash::value() const {
  ContentHash end = *this;
  for (std::size_t i = 0; i < pending_; ++i) end.mix(tail_[i]);
  end.mix(length_);
  return end.state_;
}

Handler serve_file(ServedFile file) {
  return [file](const Recorded& r) {
    const std::string size = std::to_string(file.size);
    auto whole = [&] {
      Reply reply = Reply::text(200, "", file.content_type);
      reply.generated_length = file.size;
      return reply;
    };
    auto range = r.header("Range");
    if (!range || file.mode == ServedFile::Mode::ignores_range) return whole();
    unsigned long long first = 0, last = 0;
    int used = 0;
    if (std::sscanf(range->c_str(), "bytes=%llu-%llu%n", &first, &last, &used) != 2 ||
        static_cast<std::size_t>(used) != range->size() || last < first)
      return whole();
    if (first >= file.size) {
      Reply past = Reply::text(416, "", file.content_type);
      if (file.mode != ServedFile::Mode::bare_416) past.headers.emplace_back("Content-Range", "bytes */" + size);
      return past;
    }
    last = std::min<unsigned long long>(last, file.size - 1);
    std::uint64_t count = last - first + 1;
    if (file.mode == ServedFile::Mode::short_block && first / 1048576 == file.short_block) --count;
    Reply part = Reply::text(206, "", file.content_type);
    part.generated_from = first;
    part.generated_length = count;
    part.headers.emplace_back("Content-Range",
                              "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                                  (file.mode == ServedFile::Mode::star_total ? std::string("*") : size));
    return part;
  };
}

struct Route {
  std::string method;
  std::string path;
  Handler handler;
  bool once = false;
  bool used = false;
};

struct CloudServer::Impl {
  std::unique_ptr<httplib::Server> owned;
  httplib::Server& server;
  bool tls = false;
  explicit Impl(std::unique_ptr<httplib::Server> s, bool t) : owned(std::move(s)), server(*owned), tls(t) {}
  std::thread thread;
  int port = 0;

  // Guards the routes and the recorded requests.
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::vector<Route> routes;
  Handler fallback;
  std::vector<Recorded> requests;
  bool released = false;
  bool stopping = false;

  // PUT bodies past this are counted, not kept.
  std::optional<std::uint64_t> count_over;

  // A PUT's body read here: kept, or counted and hashed as it passes.
  void answer_put(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
    std::optional<std::uint64_t> over;
    {
      std::lock_guard lock(mutex);
      over = count_over;
    }
    const auto length = req.get_header_value<std::uint64_t>("Content-Length");
    std::string body;
    std::optional<Recorded::Counted> counted;
    if (over && length > *over) {
      ContentHash hash;
      std::uint64_t bytes = 0;
      read([&](const char* data, std::size_t n) {
        hash.add(std::string_view(data, n));
        bytes += n;
        return true;
      });
      counted = Recorded::Counted{bytes, hash.value()};
    } else {
      read([&](const char* data, std::size_t n) {
        body.append(data, n);
        return true;
      });
    }
    answer(req, res, std::move(body), counted);
  }

  void answer(const httplib::Request& req, httplib::Response& res) { answer(req, res, req.body, std::nullopt); }

  void answer(const httplib::Request& req, httplib::Response& res, std::string received,
              std::optional<Recorded::Counted> counted) {
    // Answers are sent exactly as programmed: a Range header reaches the
    // test's handler, and httplib must not slice the reply again.
    const_cast<httplib::Request&>(req).ranges.clear();
    Recorded rec;
    rec.method = req.method;
    rec.target = req.target;
    for (const auto& [k, v] : req.headers) rec.headers.emplace_back(k, v);
    rec.body = std::move(received);
    rec.counted = counted;
    Handler handler;
    {
      std::lock_guard lock(mutex);
      requests.push_back(rec);
      const std::string path = rec.path();
      for (auto& route : routes) {
        if (route.method != rec.method || route.path != path || (route.once && route.used)) continue;
        route.used = true;
        handler = route.handler;
        break;
      }
      if (!handler) handler = fallback;
    }
    changed.notify_all();
    Reply reply = handler
                      ? handler(rec)
                      : Reply::refusal(404, "the stand-in has no route for " + rec.method + " " + rec.path());

    {
      std::unique_lock lock(mutex);
      if (reply.delay.count() > 0) changed.wait_for(lock, reply.delay, [&] { return stopping; });
      if (reply.hold) changed.wait(lock, [&] { return released || stopping; });
    }
    res.status = reply.status;
    for (const auto& [k, v] : reply.headers) res.set_header(k, v);
    if (reply.generated_length) {
      const std::uint64_t from = reply.generated_from;
      // One buffer for every piece of the answer, made as it goes out.
      auto piece =
          std::make_shared<std::string>(std::min<std::uint64_t>(*reply.generated_length, 262'144), '\0');
      res.set_content_provider(
          static_cast<std::size_t>(*reply.generated_length), reply.content_type,
          [from, piece](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            const std::size_t n = std::min(length, piece->size());
            fill_file_bytes(piece->data(), from + offset, n);
            return sink.write(piece->data(), n);
          },
          [sent = std::move(reply.sent)](bool) {
            if (sent) sent();
          });
      return;
    }
    if (reply.unsized) {
      auto body = std::make_shared<std::string>(std::move(reply.body));
      if (reply.cut_at) body->resize(std::min(*reply.cut_at, body->size()));
      res.set_chunked_content_provider(
          reply.content_type, [this, body, stall = reply.stall](std::size_t offset, httplib::DataSink& sink) {
            if (offset < body->size()) return sink.write(body->data() + offset, body->size() - offset);
            if (stall) {
              std::unique_lock lock(mutex);
              changed.wait(lock, [&] { return stopping; });
              return false;
            }
            sink.done();
            return true;
          });
      return;
    }
    if (!reply.cut_at) {
      res.set_content(reply.body, reply.content_type.c_str());
      return;
    }
    auto body = std::make_shared<std::string>(std::move(reply.body));
    const std::size_t cut = std::min(*reply.cut_at, body->size());
    const bool stall = reply.stall;
    res.set_content_provider(
        body->size(), reply.content_type,
        [this, body, cut, stall](std::size_t offset, std::size_t, httplib::DataSink& sink) {
          if (offset < cut) {
            sink.write(body->data() + offset, cut - offset);
            return true;
          }
          if (stall) {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return stopping; });
          }
          return false;  // breaks the connection mid-body
        });
  }
};

namespace {

// The library compresses a reply with brotli at its highest quality whenever
// the client takes brotli, which costs some seconds a megabyte: a large
// answer's first byte would come only after most of a JSON request's limit
// on a loaded machine. A server compressing on the fly spends little on it,
// so a large reply goes out gzipped (or as it is) instead. The library reads
// the header once the handler is done; the request is its own, not const.
void gzip_when_large(const httplib::Request& req, const httplib::Response& res) {
  constexpr std::size_t large = 64u << 10;
  if (res.body.size() < large) return;
  auto& headers = const_cast<httplib::Request&>(req).headers;
  const auto accepted = req.get_header_value("Accept-Encoding");
  headers.erase("Accept-Encoding");
  if (accepted.find("gzip") != std::string::npos) headers.emplace("Accept-Encoding", "gzip");
}

}  // namespace

CloudServer::CloudServer(std::size_t threads) : CloudServer(threads, nullptr, 0) {}

CloudServer::CloudServer(std::size_t threads, const TlsFiles& tls) : CloudServer(threads, &tls, 0) {}

CloudServer::CloudServer(std::size_t threads, int port) : CloudServer(threads, nullptr, port) {}

CloudServer::CloudServer(std::size_t threads, const TlsFiles* tls, int port)
    : impl_(std::make_unique<Impl>(
          tls ? std::make_unique<httplib::SSLServer>(tls->certificate.c_str(), tls->private_key.c_str())
              : std::make_unique<httplib::Server>(),
          tls != nullptr)) {
  auto& s = impl_->server;
  // Every waiting or kept-alive connection holds one of these threads.
  s.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  s.set_keep_alive_max_count(100'000);
  s.set_tcp_nodelay(true);
  s.set_payload_max_length(512u << 20);
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    impl_->answer(req, res);
    gzip_when_large(req, res);
  };
  for (const char* pattern : {".*"}) {
    s.Get(pattern, handler);
    s.Post(pattern, handler);
    // A PUT's body is read by the stand-in itself, so a large one need not be kept.
    s.Put(pattern, [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
      impl_->answer_put(req, res, read);
    });
    s.Delete(pattern, handler);
    s.Patch(pattern, handler);
    s.Options(pattern, handler);
  }
  int listening = -1;
  // SO_REUSEADDR alone, whatever the port, whichever build of the library
  // (its header's default is SO_REUSEPORT, which shares a port with whoever
  // holds it: a port asked for must be this server's alone, or the call
  // fails). Without it, the connections this server closed first would keep
  // its port from the next server to ask for it, for the minute they wait
  // out TIME_WAIT; with it, they keep the port only from the programs that
  // take any free one, which the next server then finds still free.
  s.set_socket_options([&listening](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listening = sock;
  });
  impl_->port = port == 0 ? s.bind_to_any_port("127.0.0.1") : s.bind_to_port("127.0.0.1", port) ? port : -1;
  if (impl_->port <= 0) {
    std::string why = "the stand-in cloud server could not listen";
    if (port != 0) {
      why += " on port ";
      why += std::to_string(port);
    }
    throw std::runtime_error(why);
  }
  // The library listens with a backlog of 5: a burst of new connections
  // would wait for the client's SYN retries and measure those, not the
  // client. Listening again only enlarges the queue.
  if (listening >= 0) ::listen(listening, SOMAXCONN);
  s.set_socket_options(httplib::default_socket_options);
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
  while (!s.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

CloudServer::~CloudServer() {
  stop();
}

void CloudServer::stop() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->changed.notify_all();
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::string CloudServer::url() const {
  return std::string(impl_->tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(impl_->port);
}
int CloudServer::port() const {
  return impl_->port;
}

void CloudServer::on(std::string method, std::string raw_path, Reply reply) {
  on(std::move(method), std::move(raw_path), [reply](const Recorded&) { return reply; });
}
void CloudServer::on(std::string method, std::string raw_path, Handler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes.push_back({std::move(method), std::move(raw_path), std::move(handler), false, false});
}
void CloudServer::once(std::string method, std::string raw_path, Reply reply) {
  once(std::move(method), std::move(raw_path), [reply](const Recorded&) { return reply; });
}
void CloudServer::once(std::string method, std::string raw_path, Handler handler) {
  std::lock_guard lock(impl_->mutex);
  // A once route answers before the standing routes added earlier.
  Route route{std::move(method), std::move(raw_path), std::move(handler), true, false};
  auto at = impl_->routes.begin();
  while (at != impl_->routes.end() && at->once) ++at;
  impl_->routes.insert(at, std::move(route));
}

void CloudServer::otherwise(Handler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->fallback = std::move(handler);
}

std::vector<Recorded> CloudServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

std::vector<Recorded> CloudServer::requests_since(std::size_t before) const {
  std::lock_guard lock(impl_->mutex);
  if (before >= impl_->requests.size()) return {};
  return {impl_->requests.begin() + static_cast<std::ptrdiff_t>(before), impl_->requests.end()};
}

std::size_t CloudServer::count(std::string_view method, std::string_view raw_path) const {
  std::lock_guard lock(impl_->mutex);
  std::size_t n = 0;
  for (const auto& r : impl_->requests)
    if (r.method == method && r.path() == raw_path) ++n;
  return n;
}

bool CloudServer::wait_for_requests(std::size_t n, std::chrono::milliseconds limit) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, limit, [&] { return impl_->requests.size() >= n; });
}

void CloudServer::count_bodies_over(std::uint64_t bytes) {
  std::lock_guard lock(impl_->mutex);
  impl_->count_over = bytes;
}

void CloudServer::release_held() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->released = true;
  }
  impl_->changed.notify_all();
}

void CloudServer::hold_again() {
  std::lock_guard lock(impl_->mutex);
  impl_->released = false;
}

int closed_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace plovern_testing
