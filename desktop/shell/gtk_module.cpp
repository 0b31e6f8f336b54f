#include "desktop/shell/gtk_module.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <expected>

#include "desktop/platform/local_socket.h"
#include "desktop/result.h"

// Set by the executable's assembled copy of the module; absent (null) in the
// test programs and in a build without the window.
extern "C" {
extern const unsigned char plovern_gtk_module_bytes[] __attribute__((weak));
extern const unsigned char plovern_gtk_module_end[] __attribute__((weak));
}

namespace plovern_lib::shell {
namespace {

// A sealed memory file holding `bytes`, for the loader to map as a file.
Result<platform::Fd> memory_file(std::span<const std::byte> bytes) {
  platform::Fd fd(::memfd_create(gtk_module_name, MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!fd)
    return std::unexpected(fmt::format("no memory file for the window's module: {}", std::strerror(errno)));
  for (std::size_t done = 0; done < bytes.size();) {
    const auto n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      return std::unexpected(
          fmt::format("the window's module could not be copied out: {}", std::strerror(errno)));
    done += static_cast<std::size_t>(n);
  }
  // Nothing changes the module once it is written.
  ::fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
  return fd;
}

}  // namespace

std::span<const std::byte> embedded_gtk_module() {
  if (!plovern_gtk_module_bytes || !plovern_gtk_module_end) return {};
  return {reinterpret_cast<const std::byte*>(plovern_gtk_module_bytes),
          static_cast<std::size_t>(plovern_gtk_module_end - plovern_gtk_module_bytes)};
}

LoadedShell load_gtk_shell(const AppContext& context, const std::filesystem::path& window_state_file,
                           std::filesystem::path module) {
  LoadedShell out;
  platform::Fd copy;
  if (module.empty()) {
    out.module = gtk_module_name;
    const auto bytes = embedded_gtk_module();
    if (bytes.empty()) {
      out.failure = "this executable carries no window module";
      return out;
    }
    auto made = memory_file(bytes);
    if (!made) {
      out.failure = std::move(made.error());
      return out;
    }
    copy = std::move(*made);
    module = fmt::format("/proc/self/fd/{}", copy.get());
  } else {
    out.module = module.string();
  }
  // Never closed: the shell's code and GTK's threads live until the end. The
  // memory file may go once mapped.
  void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    out.failure = why ? why : "the window's module could not be loaded";
    return out;
  }
  auto version = reinterpret_cast<GtkModuleVersion>(::dlsym(handle, gtk_module_version_entry));
  const std::string_view built = version ? version() : "";
  if (built != app_version) {
    out.failure = fmt::format("the window's module is of version \"{}\", not {}", built, app_version);
    return out;
  }
  auto make = reinterpret_cast<MakeGtkShell>(::dlsym(handle, gtk_module_entry));
  if (!make) {
    const char* why = ::dlerror();
    out.failure = why ? why : "the window's module has no entry";
    return out;
  }
  out.shell.reset(make(&context, window_state_file.c_str()));
  return out;
}

}  // namespace plovern_lib::shell
