#include "desktop/shell/gtk_module.h"

#include <dlfcn.h>
#include <fmt/format.h>

#include <system_error>

namespace plovern_lib::shell {

std::filesystem::path gtk_module_path() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return gtk_module_name;
  return exe.parent_path() / gtk_module_name;
}

LoadedShell load_gtk_shell(const AppContext& context, const std::filesystem::path& window_state_file,
                           std::filesystem::path module) {
  if (module.empty()) module = gtk_module_path();
  LoadedShell out;
  // Never closed: the shell's code and GTK's threads live until the end.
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
