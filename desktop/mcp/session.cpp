#include "desktop/mcp/session.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <unordered_set>
#include <utility>
#include <vector>

#include "desktop/cloud/connection.h"
#include "desktop/log/log.h"
#include "desktop/mcp/fields.h"
#include "desktop/mcp/instructions_text.h"
#include "desktop/tasks/either_stop.h"
#include "desktop/tasks/gate.h"
#include "desktop/tasks/pool.h"
#include "json/text_source.h"

namespace plovern_lib::mcp {

namespace {

constexpr std::string_view version_key = "io.modelcontextprotocol/protocolVersion";
constexpr std::string_view capabilities_key = "io.modelcontextprotocol/clientCapabilities";
constexpr std::string_view fields_refusal =
    "`fields` is a list of dotted paths, e.g. [\"name\", \"leads.name\"].";
constexpr std::string_view signed_out_refusal =
    "No one is signed in to Plovern on this computer. Open the Plovern window and sign in first.";
constexpr std::string_view moving_refusal =
    "Plovern is moving this computer's data to the cloud. Open the Plovern window and let the backup "
    "finish first.";

Json rpc_error(const Json& id, int code, std::string_view message, std::optional<Json> data = {}) {
  Json error = {{"code", code}, {"message", std::string(message)}};
  if (data) error["data"] = std::move(*data);
  return Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", std::move(error)}};
}

std::string too_large_answer(std::size_t bytes, std::size_t most) {
  return "The answer is " + std::to_string(bytes) + " bytes, more than the " + std::to_string(most) +
         " Plovern sends a client at once. Ask for less of it: fewer items, or only the `fields` needed.";
}

Json rpc_result(const Json& id, Json result) {
  // Built member by member: a list of members would copy the result first,
  // and out of memory free it with a destructor that needs more.
  const plovern_core::json::ReleaseOnExit gone(result);
  Json out = Json::object();
  out.get_ref<Json::object_t&>().reserve(3);
  out["jsonrpc"] = "2.0";
  out["id"] = id;
  out["result"] = std::move(result);
  return out;
}

Json supported_versions() {
  Json list = Json::array();
  for (auto v : protocol_versions) list.push_back(std::string(v));
  return list;
}

struct BatchTooLong {};

// Finds, while a line is parsed, the first key written twice inside each
// message's `params.arguments` (messages of a batch apart).
class DuplicateScan {
 public:
  bool operator()(int, Json::parse_event_t event, Json& parsed) {
    using E = Json::parse_event_t;
    switch (event) {
      case E::object_start:
      case E::array_start:
        if (stack_.empty()) batch_ = event == E::array_start;
        stack_.push_back({event == E::object_start, {}, {}});
        break;
      case E::key: {
        auto& frame = stack_.back();
        std::string key = parsed.get<std::string>();
        if (!frame.keys.insert(key).second && in_arguments() && !found_.contains(index_))
          found_[index_] = key;
        frame.key = std::move(key);
        break;
      }
      case E::object_end:
      case E::array_end:
        stack_.pop_back();
        element_done();
        break;
      case E::value:
        element_done();
        break;
    }
    return true;
  }
  std::string duplicate(std::size_t index) const {
    auto it = found_.find(index);
    return it == found_.end() ? std::string() : it->second;
  }
  std::map<std::size_t, std::string> take_found() { return std::move(found_); }

 private:
  struct Frame {
    bool object;
    std::unordered_set<std::string> keys;
    std::string key;
  };
  bool in_arguments() const {
    const std::size_t m = batch_ ? 1 : 0;
    return stack_.size() > m + 2 && stack_[m].object && stack_[m].key == "params" && stack_[m + 1].object &&
           stack_[m + 1].key == "arguments";
  }
  void element_done() {
    // A batch past its bound is refused before the rest of it is built.
    if (batch_ && stack_.size() == 1 && ++index_ > most_batch_requests) throw BatchTooLong{};
  }
  std::vector<Frame> stack_;
  bool batch_ = false;
  std::size_t index_ = 0;
  std::map<std::size_t, std::string> found_;
};

// A member of a parsed message, read in place: outside input is never copied.
template <class J>
J* member(J& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

bool is_text(const Json* value, std::string_view text) {
  return value && value->is_string() && value->get_ref<const std::string&>() == text;
}

bool is_id(const Json& id) {
  return id.is_string() || id.is_number_integer() || id.is_number_unsigned();
}

std::string id_key(const Json& id) {
  return id.dump();
}

// In place of an answer that cannot go: a tool call's error result, or the
// request's error.
std::string answer_instead(const Json& message, const Json& id, const std::string& why) {
  if (is_text(member(message, "method"), "tools/call"))
    return plovern_core::json::dump(rpc_result(id, error_result(why)));
  return plovern_core::json::dump(rpc_error(id, -32603, why));
}

// Checks a request that names its protocol version in `_meta`; the error
// to answer, or none.
std::optional<Json> check_meta(const Json& id, const Json& params) {
  if (!params.is_object() || !params.contains("_meta") || !params["_meta"].is_object()) return std::nullopt;
  const Json& meta = params["_meta"];
  if (!meta.contains(version_key) && !meta.contains(capabilities_key)) return std::nullopt;
  std::vector<std::string> faults;
  const bool version_ok = meta.contains(version_key) && meta[version_key].is_string();
  if (!version_ok) faults.emplace_back(version_key);
  if (!meta.contains(capabilities_key) || !meta[capabilities_key].is_object())
    faults.emplace_back(capabilities_key);
  if (!faults.empty()) {
    std::string names;
    for (const auto& f : faults) names += (names.empty() ? "" : ", ") + f;
    return rpc_error(id, -32602, "request _meta is missing or has malformed required fields: " + names);
  }
  const std::string asked = meta[version_key].get<std::string>();
  if (std::ranges::find(protocol_versions, asked) == std::end(protocol_versions))
    return rpc_error(id, -32022, "Unsupported protocol version",
                     Json{{"requested", asked}, {"supported", supported_versions()}});
  return std::nullopt;
}

std::optional<std::string> meta_version(const Json& params) {
  if (!params.is_object() || !params.contains("_meta") || !params["_meta"].is_object()) return std::nullopt;
  const Json& meta = params["_meta"];
  if (meta.contains(version_key) && meta[version_key].is_string())
    return meta[version_key].get<std::string>();
  return std::nullopt;
}

void strip_required_in(Json& schema);

void strip_required_members(Json& holder) {
  // The members of "properties", "$defs" and the like are names, not keywords.
  if (holder.is_object())
    for (auto& [name, sub] : holder.items()) strip_required_in(sub);
}

void strip_required_in(Json& schema) {
  if (schema.is_array()) {
    for (auto& item : schema) strip_required_in(item);
    return;
  }
  if (!schema.is_object()) return;
  schema.erase("required");
  for (auto& [key, value] : schema.items()) {
    if (key == "properties" || key == "$defs" || key == "definitions" || key == "patternProperties" ||
        key == "dependentSchemas")
      strip_required_members(value);
    else if (key != "const" && key != "enum" && key != "default" && key != "examples")
      strip_required_in(value);
  }
}

Json listed_input_schema(const Json& own) {
  Json schema = own;
  if (!schema.contains("properties")) schema["properties"] = Json::object();
  if (schema["properties"].is_object()) schema["properties"]["fields"] = fields_property();
  return schema;
}

// Whether a schema may describe a list anywhere: conservative, since a
// property named like a keyword counts too.
bool may_hold_list(const Json& schema) {
  if (schema.is_array()) return std::ranges::any_of(schema, may_hold_list);
  if (!schema.is_object()) return false;
  if (schema.contains("items") || schema.contains("prefixItems")) return true;
  if (const Json* type = member(schema, "type")) {
    if (is_text(type, "array")) return true;
    if (type->is_array() && std::ranges::find(*type, Json("array")) != type->end()) return true;
  }
  for (const auto& [key, value] : schema.items())
    if (key != "enum" && key != "const" && key != "default" && key != "examples" && may_hold_list(value))
      return true;
  return false;
}

// Whether the tool's answer is a record holding no list, so of about one
// record's size, as its schema tells (written once per tool).
bool answer_holds_no_list(const Tool& tool) {
  if (!tool.output_schema) return false;
  static std::mutex lock;
  static std::map<const Tool*, bool> known;
  std::lock_guard hold(lock);
  auto [at, added] = known.try_emplace(&tool, false);
  if (added) {
    // Every output schema carries its definitions under "$defs", which the
    // walk looks through with the rest.
    at->second = !may_hold_list(*tool.output_schema());
  }
  return at->second;
}

}  // namespace

std::string_view negotiate_protocol_version(const Json& asked) {
  if (asked.is_string()) {
    const auto& text = asked.get_ref<const std::string&>();
    for (std::size_t i = 0; i + 1 < std::size(protocol_versions); ++i)
      if (text == protocol_versions[i]) return protocol_versions[i];
  }
  return protocol_versions[3];
}

Json describe_mcp_server(std::string_view version, std::string_view protocol_version) {
  return Json{{"protocolVersion", std::string(protocol_version)},
              {"capabilities", {{"tools", Json::object()}}},
              {"serverInfo", {{"name", "plovern"}, {"version", std::string(version)}}},
              {"instructions", std::string(instructions_text)}};
}

void strip_required(Json& schema) {
  strip_required_in(schema);
}

namespace {

Json listed_tool(std::string_view name, const Tool& tool) {
  Json entry = {{"name", std::string(name)}, {"description", std::string(tool.description)}};
  entry["inputSchema"] = listed_input_schema(*tool.input_schema());
  if (tool.output_schema) {
    Json output = *tool.output_schema();
    strip_required(output);
    entry["outputSchema"] = std::move(output);
  }
  return entry;
}

std::vector<std::string> write_pages(const ToolSet& set, bool framed) {
  std::string whole = plovern_core::json::dump(list_tools(set));
  if (!framed || whole.size() <= most_listing_page_bytes) return {std::move(whole)};
  // Too long for one answer: the tools' texts joined page by page, a page
  // closed while the next tool and the longest cursor still fit.
  constexpr std::string_view head = R"({"tools":[)";
  const std::string longest_tail = R"(],"nextCursor":")" + std::to_string(set.tools.size()) + "\"}";
  std::vector<std::string> pages;
  std::string page(head);
  bool empty = true;
  auto close = [&](bool last) {
    page += last ? std::string("]}") : R"(],"nextCursor":")" + std::to_string(pages.size() + 1) + "\"}";
    pages.push_back(std::exchange(page, std::string(head)));
    empty = true;
  };
  for (const auto& [name, tool] : set.tools) {
    const std::string text = plovern_core::json::dump(listed_tool(name, *tool));
    if (!empty && page.size() + 1 + text.size() + longest_tail.size() > most_listing_page_bytes) close(false);
    if (!empty) page += ',';
    page += text;
    empty = false;
  }
  close(true);
  return pages;
}

}  // namespace

Json list_tools(const ToolSet& set) {
  Json tools = Json::array();
  for (const auto& [name, tool] : set.tools) tools.push_back(listed_tool(name, *tool));
  return Json{{"tools", std::move(tools)}};
}

const std::vector<std::string>& listed_tools_pages(const ToolSet& set, bool framed) {
  // A set's tools and schemas never change while the process runs, so its
  // listing is the same text every time: written once, then only sent.
  static std::mutex lock;
  static std::map<std::pair<std::uint64_t, bool>, std::unique_ptr<const std::vector<std::string>>> written;
  std::lock_guard hold(lock);
  auto& pages = written[{set.identity, framed}];
  if (!pages) pages = std::make_unique<const std::vector<std::string>>(write_pages(set, framed));
  return *pages;
}

const std::string& listed_tools_text(const ToolSet& set) {
  return listed_tools_pages(set, false).front();
}

std::shared_ptr<Session> Session::make(std::shared_ptr<Host> host, Writer write,
                                       std::shared_ptr<tasks::Gate> calls, std::size_t most_answer_bytes,
                                       Unsent unsent) {
  if (!calls) calls = make_call_gate(host, most_session_calls, false);
  return std::shared_ptr<Session>(
      new Session(std::move(host), std::move(write), std::move(calls), most_answer_bytes, unsent));
}

namespace {

// What a session's calls wait for beside the gate's places. An answer is
// made only by a call at work, so what waits for a client that takes none
// stays within the budget (what waited when the last call started) and the
// answers of the calls at work, each within `most_answer_bytes`: those of
// records too, since calls of one record may share one request and so all
// answer at once, each having found nothing waiting when it started.
// The kinds in the order of `Session::Kind`: record calls, list calls.
// Without a budget, nothing waits for the client and neither is bounded.
tasks::LaneRule session_rule(std::size_t most_answer_bytes, const Session::Unsent& unsent) {
  constexpr std::size_t unbounded = tasks::LaneRule::unbounded;
  if (!unsent || most_answer_bytes == std::numeric_limits<std::size_t>::max())
    return {.may_start = {}, .most_running = {unbounded, unbounded}};
  return {.may_start = [unsent, most_answer_bytes] { return unsent() <= most_answer_bytes; },
          .most_running = {most_calls_of_a_kind, most_calls_of_a_kind}};
}

}  // namespace

Session::Session(std::shared_ptr<Host> host, Writer write, std::shared_ptr<tasks::Gate> calls,
                 std::size_t most_answer_bytes, const Unsent& unsent)
    : host_(std::move(host)),
      write_(std::move(write)),
      calls_(std::move(calls)),
      lane_(calls_->lane(session_rule(most_answer_bytes, unsent))),
      most_answer_bytes_(most_answer_bytes) {}

void Session::write(const Json& value) {
  write_(plovern_core::json::dump(value));
}

void Session::end() {
  // Its waiting calls go unanswered: nothing reaches a client that left.
  left_ = true;
  // The waiting go first, so that none takes the place of a call it stops.
  (void)calls_->drop(*lane_);
  ended_.request_stop();
}

void Session::run_task(std::move_only_function<void(std::stop_token)> body, Kind kind) {
  // Counted from here until the job is gone, whether it ran or the gate
  // dropped it unrun at shutdown.
  struct Running {
    std::shared_ptr<Session> session;
    explicit Running(std::shared_ptr<Session> s) : session(std::move(s)) {
      std::lock_guard hold(session->lock_);
      ++session->running_;
    }
    Running(Running&& other) noexcept = default;
    ~Running() {
      if (!session) return;
      bool now_idle = false;
      {
        std::lock_guard hold(session->lock_);
        now_idle = --session->running_ == 0;
        if (now_idle) session->idle_.notify_all();
      }
      if (now_idle && session->on_idle_) session->on_idle_();
    }
  };
  // The body runs once: on its turn, or, when the gate lets it go unrun
  // (stopped as the application ends, or its pool shut down), as it goes,
  // with its stop fired, so that the client is answered as the calls at
  // work are: stopped. Not when its client has left.
  struct Call {
    Running running;
    std::move_only_function<void(std::stop_token)> body;

    Call(Running r, std::move_only_function<void(std::stop_token)> b)
        : running(std::move(r)), body(std::move(b)) {}
    Call(Call&& other) noexcept
        : running(std::move(other.running)), body(std::exchange(other.body, nullptr)) {}
    ~Call() {
      if (!body || !running.session || running.session->left_) return;
      std::stop_source stopped;
      stopped.request_stop();
      run(stopped.get_token());
    }
    void run(std::stop_token stop) {
      auto job = std::exchange(body, nullptr);
      try {
        // A call ends with its client as with the application.
        tasks::EitherStop either(std::move(stop), running.session->ended_.get_token());
        job(either.token());
      } catch (...) {
        running.session->host_->log(logs::Level::error, "task-failed",
                                    tasks::fault_sentence(tasks::current_fault_text()),
                                    {{"task", "mcp-call"}});
      }
    }
  };
  tasks::Task task = [call = Call(Running(shared_from_this()), std::move(body))](
                         std::stop_token stop) mutable { call.run(std::move(stop)); };
  (void)calls_->submit(*lane_, std::move(task), kind);
}

void Session::wait_idle() {
  std::unique_lock hold(lock_);
  idle_.wait(hold, [this] { return running_ == 0; });
}

bool Session::idle() const {
  std::lock_guard hold(lock_);
  return running_ == 0;
}

std::optional<std::string> Session::client_name() const {
  std::shared_lock hold(client_lock_);
  return client_name_;
}

void Session::handle_line(std::string_view line) {
  if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
  if (line.find_first_not_of(" \t\r\n") == std::string_view::npos) return;
  DuplicateScan scan;
  Json parsed;
  try {
    parsed = plovern_core::json::read_value(line, std::ref(scan)).value_or(Json(Json::value_t::discarded));
  } catch (const BatchTooLong&) {
    return write(rpc_error(
        nullptr, -32600,
        "Invalid Request: a batch holds at most " + std::to_string(most_batch_requests) + " requests"));
  }
  // A large request goes without needing memory, as answers do.
  const plovern_core::json::ReleaseOnExit parsed_gone(parsed);
  if (parsed.is_discarded()) return write(rpc_error(nullptr, -32700, "Parse error"));
  if (parsed.is_array()) {
    if (parsed.empty()) return write(rpc_error(nullptr, -32600, "Invalid Request"));
    // A batch's answer has a bound of its own.
    run_task(
        [this, parsed = std::move(parsed), found = scan.take_found()](std::stop_token stop) mutable {
          const plovern_core::json::ReleaseOnExit gone(parsed);
          answer_batch(parsed, found, std::move(stop));
        },
        record_call);
    return;
  }
  const bool call = parsed.is_object() && is_text(member(parsed, "method"), "tools/call") &&
                    parsed.contains("id") && is_id(parsed["id"]);
  if (!call) {
    if (auto one = answer(parsed, scan.duplicate(0))) write_(std::move(*one));
    return;
  }
  if (answers_at_once(parsed)) {
    // Nothing to wait for: answered here, with no pool thread to wake.
    if (auto one = answer(parsed, scan.duplicate(0))) write_(std::move(*one));
    return;
  }
  const std::string key = id_key(parsed["id"]);
  std::stop_source own;
  {
    std::lock_guard hold(lock_);
    in_flight_.insert_or_assign(key, own);
  }
  const Kind kind = kind_of(parsed);
  run_task(
      [this, parsed = std::move(parsed), duplicate = scan.duplicate(0), key,
       own](std::stop_token pool) mutable {
        // The call stops when its client cancels it or when the application shuts down.
        std::stop_callback shutdown(pool, [call = own]() mutable { call.request_stop(); });
        const plovern_core::json::ReleaseOnExit gone(parsed);
        auto one = answer(parsed, duplicate, own.get_token());
        {
          std::lock_guard hold(lock_);
          in_flight_.erase(key);
          if (cancelled_.erase(key) || !one) return;
        }
        write_(std::move(*one));
      },
      kind);
}

const Tool* Session::tool_of(const Json& call) const {
  const Json* params = member(call, "params");
  const Json* name = params ? member(*params, "name") : nullptr;
  if (!name || !name->is_string()) return nullptr;
  const auto client = client_name();
  return host_->tool_set(client ? &*client : nullptr).find(name->get_ref<const std::string&>());
}

bool Session::answers_at_once(const Json& call) const {
  const Tool* tool = tool_of(call);
  return tool && tool->answers_at_once && tool->answers_at_once(host_->state());
}

Session::Kind Session::kind_of(const Json& call) const {
  const Tool* tool = tool_of(call);
  // A call of no tool answers at once with a short error.
  return !tool || answer_holds_no_list(*tool) ? record_call : list_call;
}

void Session::answer_batch(Json& batch, const Duplicates& duplicates, std::stop_token stop) {
  // The answers are written one by one into the line, so the batch's answer
  // is never held twice, and stops at its budget.
  std::string line = "[";
  for (std::size_t i = 0; i < batch.size(); ++i) {
    auto found = duplicates.find(i);
    auto one = answer(batch[i],
                      found == duplicates.end() ? std::string_view() : std::string_view(found->second), stop);
    if (!one) continue;
    const std::string& text = *one;
    if (line.size() + text.size() + 1 > most_batch_answer_bytes)
      return write(rpc_error(nullptr, -32603,
                             "Internal error: a batch's answers hold at most " +
                                 std::to_string(most_batch_answer_bytes) + " bytes"));
    if (line.size() > 1) line += ',';
    line += text;
  }
  if (line.size() == 1) return;
  line += ']';
  write_(std::move(line));
}

std::optional<std::string> Session::answer(Json& message, std::string_view duplicate, std::stop_token stop) {
  const std::string* listing = nullptr;
  std::optional<Json> reply;
  try {
    reply = respond(message, duplicate, listing, std::move(stop));
  } catch (const std::bad_alloc&) {
    // What the answer was made of went on the way here, without needing
    // memory; a request is still told.
    tasks::log_fault("mcp-answer");
    const Json* asked = member(message, "id");
    if (!member(message, "method") || !asked || !is_id(*asked)) return std::nullopt;
    return answer_instead(message, *asked, tasks::fault_sentence(tasks::current_fault_text()));
  }
  if (!reply) return std::nullopt;
  // Freed, once its line is written or it cannot be, without needing memory.
  const plovern_core::json::ReleaseOnExit reply_gone(*reply);
  const Json id = (*reply)["id"];
  const auto instead = [&](const std::string& why) {
    plovern_core::json::release(*reply);
    return answer_instead(message, id, why);
  };
  std::string line;
  try {
    if (!listing) {
      line = plovern_core::json::dump(*reply);
    } else {
      // The listing's text as the result, as rpc_result would place it, copied once.
      const std::string text_id = plovern_core::json::dump(id);
      constexpr std::string_view head = R"({"jsonrpc":"2.0","id":)", middle = R"(,"result":)";
      line.reserve(head.size() + text_id.size() + middle.size() + listing->size() + 1);
      line.append(head).append(text_id).append(middle).append(*listing).push_back('}');
    }
  } catch (const std::bad_alloc&) {
    // No room for the answer's text: the tree it would be written from goes
    // first, without asking for memory, so that the call can still be told.
    line = {};
    tasks::log_fault("mcp-answer");
    return instead(tasks::fault_sentence(tasks::current_fault_text()));
  }
  if (line.size() + 1 <= most_answer_bytes_) return line;
  // Sent, it would end the session unanswered: the client is told instead,
  // and can ask for less.
  const std::string why = too_large_answer(line.size(), most_answer_bytes_);
  line = {};
  return instead(why);
}

std::optional<Json> Session::respond(Json& message, std::string_view duplicate, const std::string*& listing,
                                     std::stop_token stop) {
  if (!message.is_object()) return rpc_error(nullptr, -32600, "Invalid Request");
  const Json id = message.contains("id") && is_id(message["id"]) ? message["id"] : Json(nullptr);
  if (!message.contains("method")) {
    // A client's answer to a request of ours: we send none, so nothing to do.
    if (message.contains("result") || message.contains("error")) return std::nullopt;
    return rpc_error(id, -32600, "Invalid Request");
  }
  if (!message["method"].is_string() || !is_text(member(message, "jsonrpc"), "2.0") ||
      (message.contains("id") && !is_id(message["id"])))
    return rpc_error(id, -32600, "Invalid Request");
  const std::string method = message["method"].get<std::string>();
  Json* given = member(message, "params");
  // Read in place: only the arguments of a call are moved out, to the tool.
  Json no_params = Json::object();
  Json& params = given ? *given : no_params;
  if (!message.contains("id")) {
    if (method == "notifications/cancelled" && params.is_object() && params.contains("requestId")) {
      // Only a call still at work can be cancelled: a later call may reuse the id.
      std::lock_guard hold(lock_);
      const auto key = id_key(params["requestId"]);
      if (auto found = in_flight_.find(key); found != in_flight_.end()) {
        cancelled_.insert(key);
        found->second.request_stop();
      }
    }
    return std::nullopt;
  }
  if (auto refused = check_meta(id, params)) return refused;

  if (method == "initialize") {
    const Json* asked = member(params, "protocolVersion");
    const auto version = negotiate_protocol_version(asked ? *asked : Json());
    std::optional<std::string> name;
    if (const Json* info = member(params, "clientInfo"))
      if (const Json* named = member(*info, "name"); named && named->is_string())
        name = named->get<std::string>();
    {
      std::unique_lock hold(client_lock_);
      client_name_ = std::move(name);
      protocol_version_ = std::string(version);
    }
    return rpc_result(id, describe_mcp_server(host_->version(), version));
  }
  if (method == "tools/list") {
    const auto name = client_name();
    // Only the extension's answers pass through Chrome's frame; any other
    // client has the listing whole, which clients that keep the output
    // schemas of the last page listed only (as the SDK's does) need.
    const bool framed = name && *name == extension_client_name;
    const auto& pages = listed_tools_pages(host_->tool_set(name ? &*name : nullptr), framed);
    // One page is the whole listing, whatever cursor came; past that the
    // cursor is the number of the page asked.
    std::size_t page = 0;
    if (const Json* cursor = member(params, "cursor"); cursor && pages.size() > 1) {
      const std::string* text = cursor->is_string() ? &cursor->get_ref<const std::string&>() : nullptr;
      const auto parsed = text ? std::from_chars(text->data(), text->data() + text->size(), page)
                               : std::from_chars_result{nullptr, std::errc::invalid_argument};
      if (!text || parsed.ec != std::errc() || parsed.ptr != text->data() + text->size() || page == 0 ||
          page >= pages.size() || text->front() == '0')
        return rpc_error(id, -32602, "Invalid params: unknown cursor");
    }
    listing = &pages[page];
    return rpc_result(id, nullptr);
  }
  if (method == "tools/call") return call_tool(id, params, duplicate, std::move(stop));
  if (method == "server/discover") {
    Json info = describe_mcp_server(host_->version(), protocol_versions[4]);
    Json result = {{"supportedVersions", supported_versions()}};
    for (const auto& [key, value] : info.items())
      if (key != "protocolVersion") result[key] = value;
    result["_meta"] = {{"io.modelcontextprotocol/serverInfo", info["serverInfo"]}};
    return rpc_result(id, std::move(result));
  }
  if (method == "ping") {
    std::string version = meta_version(params).value_or("");
    if (version.empty()) {
      std::shared_lock hold(client_lock_);
      version = protocol_version_;
    }
    if (version >= "2026-07-28") return rpc_error(id, -32601, method);
    return rpc_result(id, Json::object());
  }
  if (method == "completion/complete") return rpc_result(id, {{"completion", {{"values", Json::array()}}}});
  if (method == "prompts/list") return rpc_result(id, {{"prompts", Json::array()}});
  if (method == "resources/list") return rpc_result(id, {{"resources", Json::array()}});
  if (method == "resources/templates/list") return rpc_result(id, {{"resourceTemplates", Json::array()}});
  return rpc_error(id, -32601, method);
}

Json Session::call_tool(const Json& id, Json& params, std::string_view duplicate, std::stop_token stop) {
  if (!params.is_object() || !params.contains("name") || !params["name"].is_string())
    return rpc_error(id, -32602, "failed to deserialize parameters: missing field `name`");
  const std::string name = params["name"].get<std::string>();
  Json arguments;
  const plovern_core::json::ReleaseOnExit arguments_gone(arguments);
  if (Json* given = member(params, "arguments")) arguments = std::move(*given);
  std::optional<std::vector<std::string>> fields;
  if (Json* asked = member(arguments, "fields")) {
    const Json given = std::move(*asked);
    arguments.erase("fields");
    const bool texts =
        given.is_array() && std::ranges::all_of(given, [](const Json& f) { return f.is_string(); });
    if (!texts) return rpc_result(id, error_result(fields_refusal));
    if (!given.empty()) fields = given.get<std::vector<std::string>>();
  }
  const auto client = client_name();
  const ToolSet& set = host_->tool_set(client ? &*client : nullptr);
  const Tool* tool = set.find(name);
  if (!tool || !tool->runs_signed_out) {
    if (!host_->signed_in()) return rpc_result(id, error_result(signed_out_refusal));
    if (host_->moving_to_cloud()) return rpc_result(id, error_result(moving_refusal));
  }
  const auto started = std::chrono::steady_clock::now();
  CallOutcome outcome = std::unexpected(RpcError{-32602, "tool not found"});
  // Whatever becomes of the answer, its tree goes without needing memory.
  struct OutcomeGone {
    CallOutcome& outcome;
    ~OutcomeGone() {
      if (outcome) plovern_core::json::release(*outcome);
    }
  } outcome_gone{outcome};
  if (tool && stop.stop_requested()) {
    // Stopped before its turn came (the application ending): nothing is done.
    outcome = error_result(cloud::stopped_error().text);
  } else if (tool) {
    try {
      outcome = tool->call(host_->state(), CallArgs{arguments, duplicate}, std::move(stop));
    } catch (const std::exception& e) {
      host_->log(logs::Level::error, "task-failed", e.what(), {{"tool", name}});
      outcome = error_result(std::string("Plovern failed unexpectedly: ") + e.what());
    }
  }
  if (!outcome && outcome.error().code == -32602 &&
      outcome.error().message.starts_with("failed to deserialize parameters:"))
    outcome = error_result(outcome.error().message);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  host_->log(logs::Level::info, "mcp-called", name,
             {{"client", client ? Json(*client) : Json(nullptr)}, {"ms", ms.count()}, {"failed", !outcome}});
  if (!outcome) return rpc_error(id, outcome.error().code, outcome.error().message);
  return rpc_result(id, apply_fields(std::move(*outcome), fields));
}

}  // namespace plovern_lib::mcp
