#pragma once

// A small stand-in web host on 127.0.0.1 serving what pages link to, for the
// outbound fetcher's tests:
//   /photo.png, /photo.jpg   a PNG and a JPEG picture
//   /missing                 404
//   /big.jpg                 a JPEG body one byte over 5 MiB
//   /big-chunked.jpg         the same, sent without a length
//   /page.html               a text/html page
//   /hop/{n}                 redirects to /hop/{n-1}; /hop/0 to /photo.png
//   /loop                    redirects to itself, for ever
//   /to-file                 redirects to a file: address
//   /slow                    answers after 3 seconds
//   /photo.gif, /photo.webp  a GIF and a WebP picture
//   /exact.jpg               a JPEG of exactly 5 MiB
//   /mislabelled.png         JPEG bytes labelled image/png
//   /drawing.svg, /bytes     an SVG drawing; JPEG bytes as application/octet-stream
//   /text.jpg                text labelled image/jpeg
//   /no-type.jpg             JPEG bytes without a Content-Type
//   /accented-type.jpg       JPEG bytes whose Content-Type is not plain ASCII
//   /fail                    500, with JPEG bytes
//   /library/...             files for the asset library: 100 MiB announced,
//                            one byte more, 2 GiB, chunked past 100 MiB, a
//                            short body, /library/file/{any name}?type=…
//   /kept/...                pages for the knowledge: HTML, XHTML, text,
//                            Markdown, a PDF, JSON, bodies at and past
//                            10 MiB, 403, the user agent echoed, and
//                            redirects to sign-in paths and to ftp:

#include <atomic>
#include <memory>
#include <string>

namespace plovern_testing {

// The bytes served as /photo.png and /photo.jpg.
const std::string& web_png();
const std::string& web_jpeg();
const std::string& web_gif();
const std::string& web_webp();
const std::string& exact_jpeg();

class WebHost {
 public:
  WebHost();
  ~WebHost();
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // "http://127.0.0.1:<port>"
  std::string url() const;
  // Requests answered so far.
  int requests() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plovern_testing
