/*
 * Lets a process that holds a client's input and output pass those two descriptors over a socket
 * to the running application, which then serves the client directly. relay_mcp runs the exchange:
 * offer_hand_over sends the request and reads one line of answer, and then either
 * wait_for_session_end stays until the session is over or relay_bytes takes on the connection as
 * it is. Messages are single lines of JSON, and whatever was read past a line is carried to the
 * next step. The two processes also share a count of undelivered bytes in sealed memory, which
 * tells what was lost if the application ends without a word.
 */
#include "desktop/mcp/relay_hand_over.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "desktop/mcp/bridge.h"
#include "desktop/platform/files.h"
#include "json/json.h"

namespace plovern_lib::mcp {

namespace {

using plovern_core::json::Json;

// The size of the control buffers on both sides. A sender may attach no more than this; the
// hand-over itself sends two.
constexpr std::size_t most_fds = 4;

using Clock = std::chrono::steady_clock;

// Reads from the socket until a whole line is held, keeping the descriptors
// that come with it; false when the socket ends first. Past `deadline`
// (none: no end), `late` is the failure.
Result<bool> read_line(int socket, std::string& held, std::vector<platform::Fd>& fds,
                       std::optional<Clock::time_point> deadline = {}, std::string_view late = {}) {
  // Tests what is already held before reading, so a line left over from an earlier read is
  // returned without waiting on the socket.
  while (held.find('\n') == std::string::npos) {
    if (deadline) {
      // Rounded up: with 0.4 ms left, rounding down would give 0 and end the wait early.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
      pollfd p{socket, POLLIN, 0};
      // Once the time is past, poll is not called at all, because a negative timeout would make it
      // wait without end.
      const int ready = left.count() > 0 ? ::poll(&p, 1, static_cast<int>(left.count())) : 0;
      // The time left is worked out afresh on each turn, so signals can't stretch the deadline.
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return std::unexpected(os_error(errno));
      if (ready == 0) return std::unexpected(std::string(late));
    }
    char buffer[4096];
    const ssize_t n = receive_with_fds(socket, buffer, sizeof buffer, fds);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n < 0) return std::unexpected(os_error(errno));
    if (n == 0) return false;
    // One read can bring more than the line, so the caller finds the text after the newline in
    // held as well.
    held.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

// Gives null for anything that isn't an object, text that failed to parse included, so callers can
// go down through an answer without checking each level.
const Json* line_member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// The sentence of an answer that refuses the descriptors; none for any
// other (an application that predates the hand-over answers an error too).
std::optional<std::string> refusal(const Json& answer) {
  const Json* error = line_member(answer, "error");
  const Json* data = error ? line_member(*error, "data") : nullptr;
  const Json* refused = data ? line_member(*data, "refused") : nullptr;
  const Json* message = error ? line_member(*error, "message") : nullptr;
  if (!refused || *refused != true || !message || !message->is_string()) return std::nullopt;
  return message->get<std::string>();
}

}  // namespace

// The counterpart of refusal() and offer_hand_over: the id marks the line as the answer, and
// data.refused sets a deliberate refusal apart from the error of an application that doesn't know
// the request.
std::string hand_over_refused_line(std::string_view why) {
  return plovern_core::json::dump(
      Json{{"jsonrpc", "2.0"},
           {"id", "plovern-hand-over"},
           {"error", {{"code", -32600}, {"message", why}, {"data", {{"refused", true}}}}}});
}

// The flag belongs to the open file and not to this descriptor, so other processes sharing the
// file see it too. That is why the old flags are put back at the end; -1 means there is nothing to
// restore.
NonBlocking::NonBlocking(int fd) : fd_(fd), flags_(::fcntl(fd, F_GETFL)) {
  if (flags_ >= 0 && ::fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK) != 0) flags_ = -1;
}

NonBlocking::~NonBlocking() {
  if (flags_ >= 0) ::fcntl(fd_, F_SETFL, flags_);
}

std::string os_error(int code) {
  return fmt::format("{} (os error {})", platform::error_text(code), code);
}

std::string undelivered_sentence(std::size_t bytes, std::string_view why) {
  return fmt::format("{} bytes of Plovern's answers could not be delivered: {}.", bytes, why);
}

Result<UnsentCount::Made> UnsentCount::make() {
  platform::Fd fd(::memfd_create("plovern-unsent", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  // The order matters: the size is set first, since the grow seal would forbid it afterwards. The
  // new bytes are zero, so the count starts at 0. The last seal stops anyone adding further ones,
  // such as a seal against writing.
  if (!fd || ::ftruncate(fd.get(), sizeof(std::uint64_t)) != 0 ||
      ::fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0)
    return std::unexpected(os_error(errno));
  // Goes through the same checks as the side that receives the descriptor, which is returned
  // beside the mapping so that it can be sent.
  auto count = open(fd);
  if (!count) return std::unexpected(count.error());
  return Made{std::move(*count), std::move(fd)};
}

Result<UnsentCount> UnsentCount::open(const platform::Fd& fd) {
  // Only memory that can never shrink under the mapping: a read past a
  // shrunken end would kill the process.
  struct stat info {};
  // Fails for a descriptor that doesn't support seals, such as one for an ordinary file on disk.
  const int seals = ::fcntl(fd.get(), F_GET_SEALS);
  if (::fstat(fd.get(), &info) != 0 || seals < 0) return std::unexpected(os_error(errno));
  if (!(seals & F_SEAL_SHRINK) || info.st_size < static_cast<off_t>(sizeof(std::uint64_t)))
    return std::unexpected(std::string("the count of unsent bytes is not sealed memory"));
  // Shared, so that a store by one process is seen by the other. The mapping outlives the
  // descriptor, and offer_hand_over relies on this when its list of descriptors goes away.
  void* at = ::mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
  if (at == MAP_FAILED) return std::unexpected(os_error(errno));
  UnsentCount count;
  count.count_ = static_cast<std::uint64_t*>(at);
  return count;
}

// The source is left with null, so the memory is unmapped once, by whichever object holds it last.
UnsentCount::UnsentCount(UnsentCount&& other) noexcept : count_(std::exchange(other.count_, nullptr)) {}

UnsentCount& UnsentCount::operator=(UnsentCount&& other) noexcept {
  if (this != &other) {
    if (count_) ::munmap(count_, sizeof(std::uint64_t));
    count_ = std::exchange(other.count_, nullptr);
  }
  return *this;
}

UnsentCount::~UnsentCount() {
  if (count_) ::munmap(count_, sizeof(std::uint64_t));
}

void UnsentCount::set(std::size_t bytes) const {
  // The release here pairs with the acquire in get(). An atomic access is needed because the
  // reader is another process and no lock is shared with it.
  if (count_) std::atomic_ref<std::uint64_t>(*count_).store(bytes, std::memory_order_release);
}

// Without a mapping the answer is 0, which wait_for_session_end takes as nothing known to be lost.
std::size_t UnsentCount::get() const {
  return count_ ? std::atomic_ref<std::uint64_t>(*count_).load(std::memory_order_acquire) : 0;
}

// Success gives empty params and failure adds the error as a string, which is what
// wait_for_session_end looks for. The newline is added by send_with_fds.
std::string session_end_line(const Result<void>& outcome) {
  Json params = Json::object();
  if (!outcome) params["error"] = outcome.error();
  return plovern_core::json::dump(
      Json{{"jsonrpc", "2.0"}, {"method", "plovern/sessionEnded"}, {"params", params}});
}

Result<void> send_with_fds(int socket, std::string_view line, const std::vector<int>& fds) {
  std::string bytes(line);
  bytes.push_back('\n');
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * most_fds)] = {};
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    iovec part{bytes.data() + sent, bytes.size() - sent};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    // The descriptors go with the first bytes only. If 10 of 30 bytes are sent, they have already
    // gone, and attaching them to the rest would deliver them twice. After an interruption sent is
    // still 0, so they are attached again.
    if (sent == 0 && !fds.empty()) {
      message.msg_control = control;
      message.msg_controllen = CMSG_SPACE(sizeof(int) * fds.size());
      cmsghdr* header = CMSG_FIRSTHDR(&message);
      header->cmsg_level = SOL_SOCKET;
      header->cmsg_type = SCM_RIGHTS;
      header->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
      std::memcpy(CMSG_DATA(header), fds.data(), sizeof(int) * fds.size());
    }
    // Without MSG_NOSIGNAL a closed peer would raise SIGPIPE, which ends the process by default;
    // with it the call fails with an error.
    const ssize_t n = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // The socket may be non-blocking, so a full buffer means waiting here, with no time limit,
    // until it can take more.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{socket, POLLOUT, 0};
      (void)::poll(&p, 1, -1);
      continue;
    }
    if (n < 0) return std::unexpected(os_error(errno));
    sent += static_cast<std::size_t>(n);
  }
  return {};
}

ssize_t receive_with_fds(int socket, char* buffer, std::size_t size, std::vector<platform::Fd>& fds) {
  iovec part{buffer, size};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * most_fds)];
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  // The flag marks the new descriptors close-on-exec as they arrive, leaving no moment in which a
  // child process could inherit them.
  const ssize_t n = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
  if (n < 0) return n;
  for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
    if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
    // The length includes the header. On 64-bit Linux that is 16 bytes, so a length of 24 means
    // (24 - 16) / 4 = 2 descriptors.
    const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (std::size_t i = 0; i < count; ++i) {
      int fd = -1;
      std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof fd);
      fds.emplace_back(fd);
    }
  }
  return n;
}

std::string not_taken_sentence(std::chrono::milliseconds limit) {
  // The limit is shown without trailing zeros: 5000 ms reads as 5 and 1500 ms as 1.5.
  return fmt::format(
      "The running Plovern did not take the connection within {:g} seconds. Quit Plovern and open it "
      "again, then restart Claude.",
      static_cast<double>(limit.count()) / 1000);
}

// An error means the session can't go on: the socket failed, the time ran out or the application
// refused. An outcome that isn't handed means the caller still has to relay, after first writing
// for_client.
Result<HandOverOutcome> offer_hand_over(int input, int output, int socket, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  if (auto sent = send_with_fds(socket, hand_over_request, {input, output}); !sent)
    return std::unexpected(sent.error());
  HandOverOutcome outcome;
  std::string held;
  std::vector<platform::Fd> fds;
  auto got = read_line(socket, held, fds, deadline, not_taken_sentence(limit));
  if (!got) return std::unexpected(got.error());
  if (!*got) {
    // The application closed without an answer: whatever came is the client's.
    outcome.for_client = std::move(held);
    return outcome;
  }
  const auto end = held.find('\n');
  std::string_view line(held.data(), end);
  if (line.ends_with('\r')) line.remove_suffix(1);
  // Parsing doesn't throw here: a line that isn't JSON has no id and so goes to the client
  // untouched, along with all else that was read.
  const Json answer = Json::parse(line.begin(), line.end(), nullptr, false);
  const Json* id = line_member(answer, "id");
  if (!id || *id != "plovern-hand-over") {
    // Not the answer (the application refusing the connection, say): the client's.
    outcome.for_client = std::move(held);
    return outcome;
  }
  outcome.handed = line_member(answer, "result") != nullptr;
  // Only an explicit refusal is an error. Any other error answer leaves handed false and
  // for_client empty, so the line isn't shown to the client and relaying goes ahead.
  if (auto refused = refusal(answer)) return std::unexpected(*refused);
  // After an error answer nothing else was asked; after the hand-over what
  // follows starts the end line. An application that sent no count (or one
  // that cannot be read) is taken at its end line's word alone.
  if (outcome.handed) {
    outcome.after = held.substr(end + 1);
    // The count is expected as the only descriptor sent back. If open() fails, unsent stays empty
    // and the hand-over still stands.
    if (fds.size() == 1)
      if (auto count = UnsentCount::open(fds.front())) outcome.unsent = std::move(*count);
  }
  return outcome;
}

// Waits without a deadline, since a session lasts as long as the client wants. The text in after
// may already hold part of the end line or the whole of it.
Result<void> wait_for_session_end(int socket, std::string after, const UnsentCount& unsent) {
  std::vector<platform::Fd> fds;
  auto got = read_line(socket, after, fds);
  if (!got) return std::unexpected(got.error());
  if (!*got) {
    // No end line: the application ended at once, and what it had not
    // written, an answer's end among it, is lost.
    if (const std::size_t lost = unsent.get(); lost > 0)
      return std::unexpected(undelivered_sentence(lost, quit_first));
    return {};
  }
  const std::string_view line(after.data(), after.find('\n'));
  const Json ended = Json::parse(line.begin(), line.end(), nullptr, false);
  const Json* params = line_member(ended, "params");
  const Json* error = params ? line_member(*params, "error") : nullptr;
  // Only a string counts as an error. An end line with empty params, or one that can't be parsed,
  // is taken as a session that ended without one.
  if (error && error->is_string()) return std::unexpected(error->get<std::string>());
  return {};
}

Result<void> relay_mcp(int input, int output, int socket, std::chrono::milliseconds hand_over_limit) {
  auto offered = offer_hand_over(input, output, socket, hand_over_limit);
  if (!offered) return std::unexpected(offered.error());
  if (offered->handed) return wait_for_session_end(socket, std::move(offered->after), offered->unsent);
  // Written before relaying starts, because these bytes came off the socket first and would
  // otherwise reach the client out of order or not at all.
  if (!offered->for_client.empty() && !platform::send_all(output, offered->for_client))
    return std::unexpected(os_error(errno));
  return relay_bytes(input, output, socket);
}

}  // namespace plovern_lib::mcp
