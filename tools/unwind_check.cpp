// Checks that an exception can pass through every function of the programs
// and shared libraries given (or of every one found under a folder, with
// --tree): no function's frame description may be hidden from the search
// table the unwinder uses. Exits 1 naming each hidden function, 0 when none
// is hidden. --except leaves a file out (a fixture that holds the fault).

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/unwind_tables.h"

namespace {

namespace fs = std::filesystem;
namespace unwind = plovern_tools::unwind;

bool is_elf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[4] = {};
  return in.read(magic, 4) && std::memcmp(magic, "\x7f" "ELF", 4) == 0;
}

// The linked files under a folder: executable regular files and shared
// libraries that are ELF; object files are not linked and so hold no table.
std::vector<std::string> linked_files_under(const fs::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    const fs::path& p = it->path();
    const bool library = p.extension() == ".so" || p.filename().string().find(".so.") != std::string::npos;
    const bool executable = (it->status(ec).permissions() & fs::perms::owner_exec) != fs::perms::none;
    if ((library || executable) && p.extension() != ".o" && is_elf(p)) out.push_back(p.string());
  }
  return out;
}

std::string description_at(std::uint64_t at) {
  char text[48];
  std::snprintf(text, sizeof text, "the description at %#llx", static_cast<unsigned long long>(at));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  std::vector<fs::path> except;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--tree") == 0 && i + 1 < argc) {
      auto found = linked_files_under(argv[++i]);
      files.insert(files.end(), found.begin(), found.end());
    } else if (std::strcmp(argv[i], "--except") == 0 && i + 1 < argc) {
      except.push_back(fs::weakly_canonical(argv[++i]));
    } else {
      files.emplace_back(argv[i]);
    }
  }
  std::erase_if(files, [&](const std::string& f) {
    return std::find(except.begin(), except.end(), fs::weakly_canonical(f)) != except.end();
  });
  if (files.empty()) {
    std::fprintf(stderr, "usage: %s [--tree FOLDER] [--except FILE] [FILE...]\n", argv[0]);
    return 2;
  }
  std::size_t functions = 0, hidden = 0, failed = 0, unsearched = 0;
  for (const std::string& file : files) {
    const auto report = unwind::check_file(file);
    if (!report) {
      // Under --tree a file that turns out to be no program is simply passed by.
      if (report.error() == "is not a program or shared library") continue;
      std::fprintf(stderr, "%s %s\n", file.c_str(), report.error().c_str());
      ++failed;
      continue;
    }
    functions += report->functions;
    unsearched += !report->has_table;
    if (report->hidden.empty()) continue;
    hidden += report->hidden.size();
    ++failed;
    std::printf("%s: %zu of %zu functions are hidden from the unwinder's search table:\n", file.c_str(),
                report->hidden.size(), report->functions);
    for (const auto& h : report->hidden) {
      // Template names run to kilobytes; the start and the address tell the function.
      constexpr std::size_t longest_name = 240;
      std::string name = h.name.empty() ? "(no name)" : h.name;
      if (name.size() > longest_name) name = name.substr(0, longest_name) + "...";
      std::printf("  %#llx, %llu bytes: %s (the table gives %s)\n",
                  static_cast<unsigned long long>(h.description.begin),
                  static_cast<unsigned long long>(h.description.range), name.c_str(),
                  h.found ? description_at(h.found).c_str() : "no description");
    }
  }
  std::printf("%zu files, %zu functions: %zu hidden from the unwinder (%zu files without a search table)\n",
              files.size(), functions, hidden, unsearched);
  return failed == 0 ? 0 : 1;
}
