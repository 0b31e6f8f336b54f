// The stand-in `claude` of the tests: records how it was started, then acts
// out a script.
//
// Started as PATH/claude, it reads its script from PATH/claude.script.ARG
// when that file exists (ARG being its first argument, so "--version" and
// "auth" can have scripts of their own), else from PATH/claude.run.N (N the
// number of this run, counted from 1 over the runs recorded before it), else
// from PATH/claude.script. Before acting it reads its standard input to the
// end and appends one JSON line to PATH/claude.records: {"argv", "stdin",
// "prompt" (the text of the file after --system-prompt-file, or null),
// "prompt_mode" (that file's permission bits, or null), "fds" (its open
// descriptors), "cwd", "pid"}.
//
// Script lines, in order (TEXT takes \\, \n, \r, \t and \xHH escapes):
//   out TEXT        TEXT and a line feed on standard output
//   raw TEXT        TEXT alone on standard output
//   out-file PATH   the file's bytes on standard output
//   err TEXT        TEXT on standard error
//   err-fill N      N bytes of "e" on standard error
//   sleep MS        waits
//   close-stdout    closes standard output and runs on
//   grandchild      starts a child of its own that sleeps for an hour holding
//                   both outputs; its pid goes to PATH/claude.grandchild
//   setsid-grandchild  the same, in a session of its own
//   hidden-grandchild  the same, in a session of its own and with an empty
//                   environment (the stand-in started again with --hold)
//   endless TEXT    TEXT and a line feed on standard output, over and over
//   endless-raw TEXT  TEXT alone on standard output, over and over
//   ignore-term     ignores SIGTERM from here on
//   hang            waits forever, answering nothing
//   exit N          ends with status N (the end of the script ends with 0)
//   auto-answer     a result event whose structured output answers what the
//                   --json-schema argument requires: under "files", every
//                   required path with the first value of each "enum", an
//                   "order" counting from 1 and the why "Changes file N."
//   copy-cwd PATH   copies its working folder, whole, to PATH
//   wait-file PATH  waits until PATH exists (another process makes it)
//   auto-read N     an assistant event reading (Read) each of the first N
//                   "patches/....diff" names its standard input mentions

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

std::vector<int> open_descriptors() {
  std::vector<int> fds;
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return fds;
  const int own = ::dirfd(dir);
  while (auto* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const int fd = std::atoi(entry->d_name);
    if (fd != own) fds.push_back(fd);
  }
  ::closedir(dir);
  std::sort(fds.begin(), fds.end());
  return fds;
}

bool read_file(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

void write_all(int fd, const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n <= 0) return;
    at += static_cast<std::size_t>(n);
  }
}

std::string unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    if (c == 'n')
      out += '\n';
    else if (c == 'r')
      out += '\r';
    else if (c == 't')
      out += '\t';
    else if (c == 'x' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else
      out += c;
  }
  return out;
}

// Starts a process that sleeps for an hour holding both outputs, and notes
// its pid. Returns once the process has left the session and shed the
// environment it was asked to: whatever this stand-in does next (exiting
// first of all) then meets the grandchild as the script describes it, not
// one still half-way out.
void start_grandchild(const std::string& self, bool own_session, bool hidden) {
  // Closed by the grandchild once it stands as asked, or by its exec (the
  // write end closes on exec); end of file here says so either way.
  int settled[2];
  if (::pipe2(settled, O_CLOEXEC) != 0) std::exit(70);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(settled[0]);
    if (own_session) ::setsid();
    if (hidden) {
      char* const argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>("--hold"), nullptr};
      char* const envp[] = {nullptr};
      ::execve(self.c_str(), argv, envp);
      ::_exit(127);
    }
    ::close(settled[1]);
    ::sleep(3600);
    ::_exit(0);
  }
  ::close(settled[1]);
  char byte = 0;
  while (::read(settled[0], &byte, 1) < 0 && errno == EINTR) {
  }
  ::close(settled[0]);
  // Whole or not at all, for a test reading it meanwhile.
  std::ofstream(self + ".grandchild.partial") << pid;
  std::rename((self + ".grandchild.partial").c_str(), (self + ".grandchild").c_str());
}

// What the schema's "files" requires, each path answered in its order.
nlohmann::ordered_json answer_schema(const nlohmann::ordered_json& schema) {
  nlohmann::ordered_json files = nlohmann::ordered_json::object();
  const auto& file = schema["$defs"]["file"];
  const auto& wanted = schema["properties"]["files"]["required"];
  std::size_t n = 0;
  for (const auto& path : wanted) {
    ++n;
    nlohmann::ordered_json answer = nlohmann::ordered_json::object();
    for (const auto& key : file["required"]) {
      const auto& property = file["properties"][key.get<std::string>()];
      if (property.contains("enum"))
        answer[key.get<std::string>()] = property["enum"][0];
      else if (key == "order")
        answer["order"] = n;
      else
        answer[key.get<std::string>()] = "Changes file " + std::to_string(n) + ".";
    }
    files[path.get<std::string>()] = answer;
  }
  return {{"files", files}};
}

std::string auto_answer(const std::vector<std::string>& args) {
  nlohmann::ordered_json schema;
  for (std::size_t i = 1; i + 1 < args.size(); ++i)
    if (args[i] == "--json-schema") schema = nlohmann::ordered_json::parse(args[i + 1], nullptr, false);
  nlohmann::ordered_json result = {{"type", "result"}, {"subtype", "success"}, {"is_error", false},
                                   {"result", ""}, {"structured_output", answer_schema(schema)}};
  return result.dump() + "\n";
}

std::string auto_read(const std::string& input, std::size_t most) {
  nlohmann::ordered_json content = nlohmann::ordered_json::array();
  std::size_t at = 0;
  while (content.size() < most && (at = input.find("patches/", at)) != std::string::npos) {
    const auto end = input.find(".diff", at);
    if (end == std::string::npos) break;
    content.push_back({{"type", "tool_use"}, {"id", "read" + std::to_string(content.size())}, {"name", "Read"},
                       {"input", {{"file_path", input.substr(at, end + 5 - at)}}}});
    at = end;
  }
  nlohmann::ordered_json event = {{"type", "assistant"}, {"message", {{"role", "assistant"}, {"content", content}}}};
  return event.dump() + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--hold") {
    ::sleep(3600);
    return 0;
  }
  const std::vector<int> fds = open_descriptors();
  const std::string self = argv[0];
  std::vector<std::string> args(argv, argv + argc);

  std::string input((std::istreambuf_iterator<char>(std::cin.rdbuf())), std::istreambuf_iterator<char>());

  nlohmann::json record;
  record["argv"] = nlohmann::json::array();
  for (const auto& a : args) record["argv"].push_back(a);
  record["stdin"] = input;
  record["prompt"] = nullptr;
  record["prompt_mode"] = nullptr;
  for (std::size_t i = 1; i + 1 < args.size(); ++i) {
    std::string prompt;
    if (args[i] != "--system-prompt-file") continue;
    if (read_file(args[i + 1], prompt)) record["prompt"] = prompt;
    struct stat st {};
    if (::stat(args[i + 1].c_str(), &st) == 0) record["prompt_mode"] = st.st_mode & 07777;
  }
  // Runs recorded before this one, for the script of this run's number.
  std::size_t earlier = 0;
  {
    std::string recorded;
    read_file(self + ".records", recorded);
    earlier = static_cast<std::size_t>(std::count(recorded.begin(), recorded.end(), '\n'));
  }
  record["fds"] = fds;
  char cwd[4096];
  record["cwd"] = ::getcwd(cwd, sizeof cwd) ? cwd : "";
  record["pid"] = ::getpid();
  {
    const int fd = ::open((self + ".records").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
      // Bytes that are not UTF-8 are replaced rather than thrown on.
      write_all(fd, record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
      ::close(fd);
    }
  }

  std::string script;
  if (!(argc > 1 && read_file(self + ".script." + args[1], script)) &&
      !read_file(self + ".run." + std::to_string(earlier + 1), script))
    read_file(self + ".script", script);
  std::istringstream lines(script);
  std::string line;
  while (std::getline(lines, line)) {
    const auto space = line.find(' ');
    const std::string command = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    if (command == "out") {
      write_all(1, unescape(rest) + "\n");
    } else if (command == "raw") {
      write_all(1, unescape(rest));
    } else if (command == "out-file") {
      std::string bytes;
      read_file(rest, bytes);
      write_all(1, bytes);
    } else if (command == "err") {
      write_all(2, unescape(rest));
    } else if (command == "err-fill") {
      write_all(2, std::string(std::stoul(rest), 'e'));
    } else if (command == "sleep") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(rest)));
    } else if (command == "close-stdout") {
      ::close(1);
    } else if (command == "grandchild") {
      start_grandchild(self, false, false);
    } else if (command == "setsid-grandchild") {
      start_grandchild(self, true, false);
    } else if (command == "hidden-grandchild") {
      start_grandchild(self, true, true);
    } else if (command == "endless" || command == "endless-raw") {
      std::string text = unescape(rest);
      if (command == "endless") text += '\n';
      // Many at a time, so that the reader, not the writer, is the limit.
      std::string many;
      while (many.size() < 65536) many += text;
      for (;;) write_all(1, many);
    } else if (command == "ignore-term") {
      ::signal(SIGTERM, SIG_IGN);
    } else if (command == "hang") {
      for (;;) ::pause();
    } else if (command == "copy-cwd") {
      std::error_code ec;
      std::filesystem::copy(".", rest, std::filesystem::copy_options::recursive, ec);
    } else if (command == "wait-file") {
      while (!std::filesystem::exists(rest)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } else if (command == "auto-answer") {
      write_all(1, auto_answer(args));
    } else if (command == "auto-read") {
      write_all(1, auto_read(input, std::stoul(rest)));
    } else if (command == "exit") {
      return std::atoi(rest.c_str());
    }
  }
  return 0;
}
