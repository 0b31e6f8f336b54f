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

#include <atomic>
#include <memory>
#include <string>

namespace plovern_testing {

// The bytes served as /photo.png and /photo.jpg.
const std::string& web_png();
const std::string& web_jpeg();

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
