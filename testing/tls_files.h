#pragma once

// A throw-away certificate for 127.0.0.1, made at test time, so stand-in
// servers can speak TLS and clients can be told to trust exactly it.

#include <filesystem>
#include <string>

namespace plovern_testing {

struct TlsFiles {
  std::filesystem::path folder;
  // A self-signed certificate for IP 127.0.0.1 (also the one to trust).
  std::string certificate;
  std::string private_key;

  TlsFiles();
  ~TlsFiles();
  TlsFiles(const TlsFiles&) = delete;
  TlsFiles& operator=(const TlsFiles&) = delete;
};

}  // namespace plovern_testing
