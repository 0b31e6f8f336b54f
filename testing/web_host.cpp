#include "testing/web_host.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <stdexcept>
#include <thread>
#include <utility>

namespace plovern_testing {
namespace {

constexpr std::size_t over_cap = 5'242'880 + 1;


// Files for the asset library's fetch: lengths announced right, wrongly or
// not at all, at and past its 100 MiB cap.
template <class Count>
void add_library_routes(httplib::Server& s, Count count) {
  constexpr std::size_t cap = 104'857'600;
  // Yields a provider that httplib calls again with the offset reached so far. A call sends up to
  // 1 MiB, so no body is held whole: cap + 1 goes out as 100 full pieces and a single byte. done()
  // ends a chunked body, which has no length to end it.
  auto filler = [](std::size_t total) {
    return [total](std::size_t offset, httplib::DataSink& sink) {
      if (offset >= total) {
        sink.done();
        return true;
      }
      const std::string piece(std::min<std::size_t>(1 << 20, total - offset), 'a');
      return sink.write(piece.data(), piece.size());
    };
  };
  // Adapts filler to the provider form for a known length, whose second argument, the bytes still
  // wanted, isn't needed. httplib stops asking once the announced total is out.
  auto announced = [filler](std::size_t total) {
    return [filler, total](std::size_t offset, std::size_t, httplib::DataSink& sink) { return filler(total)(offset, sink); };
  };
  s.Get("/library/exact.bin", [count, announced](const httplib::Request&, httplib::Response& res) {
    count();
    res.set_content_provider(cap, "application/octet-stream", announced(cap));
  });
  s.Get("/library/over.bin", [count, announced](const httplib::Request&, httplib::Response& res) {
    count();
    res.set_content_provider(cap + 1, "application/octet-stream", announced(cap + 1));
  });
  // Announces 2 GiB: only a fetch that stops at the announcement names it.
  s.Get("/library/huge.bin", [count, announced](const httplib::Request&, httplib::Response& res) {
    count();
    res.set_content_provider(std::size_t{2} << 30, "application/octet-stream", announced(std::size_t{2} << 30));
  });
  // No Content-Length goes out, so a reader learns the size only by counting what arrives.
  s.Get("/library/chunked-over.bin", [count, filler](const httplib::Request&, httplib::Response& res) {
    count();
    res.set_chunked_content_provider("application/octet-stream", filler(cap + 1));
  });
  s.Get("/library/chunked.bin", [count, filler](const httplib::Request&, httplib::Response& res) {
    count();
    res.set_chunked_content_provider("application/octet-stream", filler(1000));
  });
  // Announces 1,000 bytes and sends 10.
  s.Get("/library/short.bin", [count](const httplib::Request&, httplib::Response& res) {
    count();
    res.set_content_provider(1000, "application/octet-stream",
                             [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               // The first call sends 10 bytes; the next comes with offset 10 and
                               // returns false, which makes httplib give up the connection 990
                               // bytes short.
                               if (offset > 0) return false;
                               return sink.write("0123456789", 10);
                             });
  });
  // Any name under /library/file/, typed as the query's "type" says ("-":
  // an empty Content-Type).
  s.Get(R"(/library/file/.*)", [count](const httplib::Request& req, httplib::Response& res) {
    count();
    const std::string type = req.has_param("type") ? req.get_param_value("type") : "text/plain";
    res.body = "file bytes";
    res.set_header("Content-Type", type == "-" ? "" : type);
  });
}

}  // namespace

// The explicit length keeps the zero bytes: without it the string would end at the first one,
// after 8 of the 29 bytes. The other pictures are built with a length for the same reason.
const std::string& web_png() {
  // The 8-byte signature and a 1x1 IHDR are enough for a picture's type.
  static const std::string bytes =
      std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0", 29);
  return bytes;
}

const std::string& web_jpeg() {
  static const std::string bytes =
      std::string("\xff\xd8\xff\xe0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0\xff\xd9", 22);
  return bytes;
}

const std::string& web_gif() {
  static const std::string bytes = std::string("GIF89a\x01\0\x01\0\0\0\0;", 13);
  return bytes;
}

const std::string& web_webp() {
  static const std::string bytes =
      std::string("RIFF\x1a\0\0\0WEBPVP8L\x0d\0\0\0\x2f\0\0\0\x10\x07\x10\x11\x11\x88\x88\xfe\x07\0", 34);
  return bytes;
}

// A JPEG's signature, then filler up to exactly the pictures' cap.
const std::string& exact_jpeg() {
  // 22 bytes of JPEG and 5'242'858 of filler make 5'242'880, one below over_cap.
  static const std::string bytes = web_jpeg() + std::string(5'242'880 - web_jpeg().size(), 'x');
  return bytes;
}

struct WebHost::Impl {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::atomic<int> requests{0};
};

WebHost::WebHost() : impl_(std::make_unique<Impl>()) {
  auto& s = impl_->server;
  // Copied into each handler. It holds this, which stays valid because a WebHost can't be copied
  // or moved and stops its server before it goes.
  auto count = [this] { impl_->requests.fetch_add(1); };
  s.Get("/photo.png", [count](const httplib::Request&, httplib::Response& res) {
    count();
    res.set_content(web_png(), "image/png");
  });
  s.Get("/photo.jpg", [count](const httplib::Request&, httplib::Response& res) {
    count();
    res.set_content(web_jpeg(), "Image/JPEG; charset=binary");
  });
  s.Get("/missing", [count](const httplib::Request&, httplib::Response& res) {
    count();
    res.status = 404;
    res.set_content("no such picture", "text/plain");
  });
  // set_content() announces the length, so a reader can refuse this before it reads the body.
  s.Get("/big.jpg", [count](const httplib::Request&, httplib::Response& res) {
    count();
    res.set_content(std::string(over_cap, 'x'), "image/jpeg");
  });
  s.Get("/big-chunked.jpg", [count](const httplib::Request&, httplib::Response& res) {
    count();
    // Sends 80 pieces of 65'536 bytes, then a single byte; with no length announced, the excess
    // shows only at that last piece.
    res.set_chunked_content_provider("image/jpeg", [](std::size_t offset, httplib::DataSink& sink) {
      if (offset >= over_cap) {
        sink.done();
        return true;
      }
      const std::string piece(std::min<std::size_t>(65'536, over_cap - offset), 'x');
      return sink.write(piece.data(), piece.size());
    });
  });
  // Pictures the outbound fetcher keeps or skips by their type and bytes.
  const std::pair<const char*, std::pair<std::string, std::string>> typed[] = {
      {"/photo.gif", {web_gif(), "image/gif"}},
      {"/photo.webp", {web_webp(), "image/webp"}},
      {"/mislabelled.png", {web_jpeg(), "image/png"}},
      {"/drawing.svg", {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "image/svg+xml"}},
      {"/bytes", {web_jpeg(), "application/octet-stream"}},
      {"/text.jpg", {"not a picture at all", "image/jpeg"}},
      {"/accented-type.jpg", {web_jpeg(), "image/jpeg; name=\xc3\xa9"}},
      {"/exact.jpg", {exact_jpeg(), "image/jpeg"}},
  };
  // The init-captures copy body and type, because the table ends with the constructor while the
  // handlers live on.
  for (const auto& [path, served] : typed)
    s.Get(path, [count, body = served.first, type = served.second](const httplib::Request&,
                                                                   httplib::Response& res) {
      count();
      res.set_content(body, type);
    });
  s.Get("/no-type.jpg", [count](const httplib::Request&, httplib::Response& res) {
    count();
    // Assigned directly, because set_content() would give the answer a type.
    res.body = web_jpeg();
  });
  s.Get("/fail", [count](const httplib::Request&, httplib::Response& res) {
    count();
    res.status = 500;
    res.set_content(web_jpeg(), "image/jpeg");
  });
  s.Get("/page.html", [count](const httplib::Request&, httplib::Response& res) {
    count();
    res.set_content("<p>not a picture</p>", "text/html");
  });
  s.Get(R"(/hop/(\d+))", [count](const httplib::Request& req, httplib::Response& res) {
    count();
    // /hop/3 answers "2", which a client resolves against /hop/ to /hop/2; after four redirects it
    // reaches the picture, with five requests counted.
    const int n = std::stoi(req.matches[1]);
    // Relative and absolute-path forms both occur in the wild.
    res.set_redirect(n == 0 ? "/photo.png" : std::to_string(n - 1), 302);
  });
  s.Get("/loop", [count](const httplib::Request&, httplib::Response& res) {
    count();
    res.set_redirect("/loop", 301);
  });
  s.Get("/to-file", [count](const httplib::Request&, httplib::Response& res) {
    count();
    res.set_redirect("file:///etc/passwd", 302);
  });
  s.Get("/slow", [count](const httplib::Request&, httplib::Response& res) {
    // Counted before the pause, so a client that gives up early still shows in requests(). The
    // destructor's join waits for a handler that is still asleep.
    count();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    res.set_content(web_png(), "image/png");
  });
  // Pages kept in the knowledge.
  const std::string words = "Mira Kestel writes about bridges and the people who build them. ";
  // The title has an entity, upper-case tags and a line break, and navigation, script, style,
  // footer and form surround the main text. The five repeats below give 320 characters, past the
  // 200 of /kept/enough.html.
  std::string article = "<html><head><TITLE>About &amp; Me  |\n Mira</TITLE><style>p{}</style></head><body>"
                        "<nav>Home Blog</nav><script>var x=1;</script><h1>About</h1><p>";
  for (int i = 0; i < 5; ++i) article += words;
  article += "</p><footer>Footer text</footer><form><button>Go</button></form></body></html>";
  // Some entries stand on either side of a limit: 199 and 200 letters, 10'485'760 and 10'485'761
  // bytes. The two sign-in paths serve the same article as /kept/article.html, so only their
  // address sets them apart.
  const std::pair<const char*, std::pair<std::string, std::string>> kept[] = {
      {"/kept/article.html", {article, "Text/HTML; charset=ISO-8859-1"}},
      {"/kept/xhtml", {article, "application/xhtml+xml"}},
      {"/kept/short.html", {"<p>" + std::string(199, 'a') + "</p>", "text/html"}},
      {"/kept/enough.html", {"<p>" + std::string(200, 'a') + "</p>", "text/html"}},
      {"/kept/plain.txt", {"  short text\n", "text/plain; charset=utf-8"}},
      {"/kept/notes.md", {"# Notes", "text/markdown"}},
      {"/kept/doc.pdf", {std::string("%PDF-1.4\0\x01\x02", 11), "application/pdf"}},
      {"/kept/data.json", {"{}", "application/json"}},
      {"/kept/exact.txt", {std::string(10'485'760, 't'), "text/plain"}},
      {"/kept/over.txt", {std::string(10'485'761, 't'), "text/plain"}},
      {"/account/LogIn", {article, "text/html"}},
      {"/authwall", {article, "text/html"}},
  };
  for (const auto& [path, served] : kept)
    s.Get(path, [count, body = served.first, type = served.second](const httplib::Request&, httplib::Response& res) {
      count();
      res.set_content(body, type);
    });
  s.Get("/kept/no-type", [count, article](const httplib::Request&, httplib::Response& res) {
    count();
    res.body = article;
  });
  s.Get("/kept/agent", [count](const httplib::Request& req, httplib::Response& res) {
    count();
    res.set_content(req.get_header_value("User-Agent"), "text/plain");
  });
  s.Get("/kept/forbidden", [count](const httplib::Request&, httplib::Response& res) {
    count();
    res.status = 403;
    res.set_content("no", "text/plain");
  });
  s.Get("/kept/over-chunked", [count](const httplib::Request&, httplib::Response& res) {
    count();
    res.set_chunked_content_provider("text/plain", [](std::size_t offset, httplib::DataSink& sink) {
      constexpr std::size_t total = 10'485'761;
      if (offset >= total) {
        sink.done();
        return true;
      }
      // Pieces are one byte over 64 KiB: 159 full ones, then a last one of 65'378 bytes.
      const std::string piece(std::min<std::size_t>(65'537, total - offset), 't');
      return sink.write(piece.data(), piece.size());
    });
  });
  // Comes before listening starts, like the other routes, so no server thread reads the route
  // lists while they grow.
  add_library_routes(s, count);
  for (const auto& [from, to] : std::initializer_list<std::pair<const char*, const char*>>{
           {"/kept/to-login", "/account/LogIn?next=1"}, {"/kept/to-authwall", "/authwall"},
           {"/kept/to-ftp", "ftp://127.0.0.1/file"}})
    s.Get(from, [count, target = std::string(to)](const httplib::Request&, httplib::Response& res) {
      count();
      res.set_redirect(target, 302);
    });
  impl_->port = s.bind_to_any_port("127.0.0.1");
  if (impl_->port <= 0) throw std::runtime_error("the stand-in web host could not listen");
  // listen_after_bind() blocks until stop(), hence the thread. The wait after it matters to the
  // destructor: stop() acts on a running server, so an object destroyed too early would leave
  // join() waiting.
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
  while (!s.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

WebHost::~WebHost() {
  // The thread ends only after stop(), and must be joined before impl_ is freed, since it uses the
  // server in there.
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::string WebHost::url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port);
}

// Each redirect hop counts as its own request. A path without a route gets httplib's own 404 and
// isn't counted.
int WebHost::requests() const {
  return impl_->requests.load();
}

}  // namespace plovern_testing
