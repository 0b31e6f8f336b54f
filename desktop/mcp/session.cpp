#include "desktop/mcp/session.h"

#include <algorithm>
#include <chrono>
#include <unordered_set>
#include <vector>

#include "desktop/log/log.h"
#include "desktop/mcp/fields.h"
#include "desktop/mcp/instructions_text.h"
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

Json rpc_result(const Json& id, Json result) {
  return Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

Json supported_versions() {
  Json list = Json::array();
  for (auto v : protocol_versions) list.push_back(std::string(v));
  return list;
}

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
    if (batch_ && stack_.size() == 1) ++index_;
  }
  std::vector<Frame> stack_;
  bool batch_ = false;
  std::size_t index_ = 0;
  std::map<std::size_t, std::string> found_;
};

bool is_id(const Json& id) {
  return id.is_string() || id.is_number_integer() || id.is_number_unsigned();
}

std::string id_key(const Json& id) {
  return id.dump();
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

Json list_tools(const ToolSet& set) {
  Json tools = Json::array();
  for (const auto& [name, tool] : set.tools) {
    Json entry = {{"name", std::string(name)}, {"description", std::string(tool->description)}};
    entry["inputSchema"] = listed_input_schema(*tool->input_schema());
    if (tool->output_schema) {
      Json output = *tool->output_schema();
      strip_required(output);
      entry["outputSchema"] = std::move(output);
    }
    tools.push_back(std::move(entry));
  }
  return Json{{"tools", std::move(tools)}};
}

std::shared_ptr<Session> Session::make(std::shared_ptr<Host> host, Writer write) {
  return std::shared_ptr<Session>(new Session(std::move(host), std::move(write)));
}

void Session::write(const Json& value) {
  const std::string line = plovern_core::json::dump(value);
  std::lock_guard hold(lock_);
  write_(line);
}

void Session::run_task(std::function<void(std::stop_token)> body) {
  {
    std::lock_guard hold(lock_);
    ++running_;
  }
  host_->submit([self = shared_from_this(), body = std::move(body)](std::stop_token stop) {
    try {
      body(std::move(stop));
    } catch (...) {
    }
    std::lock_guard hold(self->lock_);
    if (--self->running_ == 0) self->idle_.notify_all();
  });
}

void Session::wait_idle() {
  std::unique_lock hold(lock_);
  idle_.wait(hold, [this] { return running_ == 0; });
}

std::optional<std::string> Session::client_name() const {
  std::shared_lock hold(client_lock_);
  if (!client_info_ || !client_info_->is_object() || !client_info_->contains("clientInfo"))
    return std::nullopt;
  const Json& info = (*client_info_)["clientInfo"];
  if (!info.is_object() || !info.contains("name") || !info["name"].is_string()) return std::nullopt;
  return info["name"].get<std::string>();
}

void Session::handle_line(std::string_view line) {
  if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
  if (line.find_first_not_of(" \t\r\n") == std::string_view::npos) return;
  DuplicateScan scan;
  Json parsed = plovern_core::json::read_value(line, std::ref(scan)).value_or(Json(Json::value_t::discarded));
  if (parsed.is_discarded()) return write(rpc_error(nullptr, -32700, "Parse error"));
  if (parsed.is_array()) {
    if (parsed.empty()) return write(rpc_error(nullptr, -32600, "Invalid Request"));
    run_task([this, parsed = std::move(parsed), scan = std::move(scan)](std::stop_token stop) {
      Json answers = Json::array();
      for (std::size_t i = 0; i < parsed.size(); ++i)
        if (auto one = answer(parsed[i], scan.duplicate(i), stop)) answers.push_back(std::move(*one));
      if (!answers.empty()) write(answers);
    });
    return;
  }
  const bool call = parsed.is_object() && parsed.value("method", Json()) == "tools/call" &&
                    parsed.contains("id") && is_id(parsed["id"]);
  if (!call) {
    if (auto one = answer(parsed, scan.duplicate(0))) write(*one);
    return;
  }
  const std::string key = id_key(parsed["id"]);
  std::stop_source own;
  {
    std::lock_guard hold(lock_);
    in_flight_.insert_or_assign(key, own);
  }
  run_task([this, parsed = std::move(parsed), duplicate = scan.duplicate(0), key, own](std::stop_token pool) {
    // The call stops when its client cancels it or when the pool shuts down.
    std::stop_callback shutdown(pool, [call = own]() mutable { call.request_stop(); });
    auto one = answer(parsed, duplicate, own.get_token());
    {
      std::lock_guard hold(lock_);
      in_flight_.erase(key);
      if (cancelled_.erase(key) || !one) return;
    }
    write(*one);
  });
}

std::optional<Json> Session::answer(const Json& message, std::string_view duplicate, std::stop_token stop) {
  if (!message.is_object()) return rpc_error(nullptr, -32600, "Invalid Request");
  const Json id = message.contains("id") && is_id(message["id"]) ? message["id"] : Json(nullptr);
  if (!message.contains("method")) {
    // A client's answer to a request of ours: we send none, so nothing to do.
    if (message.contains("result") || message.contains("error")) return std::nullopt;
    return rpc_error(id, -32600, "Invalid Request");
  }
  if (!message["method"].is_string() || message.value("jsonrpc", Json()) != "2.0" ||
      (message.contains("id") && !is_id(message["id"])))
    return rpc_error(id, -32600, "Invalid Request");
  const std::string method = message["method"].get<std::string>();
  const Json params = message.value("params", Json::object());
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
    const auto version = negotiate_protocol_version(params.value("protocolVersion", Json()));
    {
      std::unique_lock hold(client_lock_);
      client_info_ = params;
      protocol_version_ = std::string(version);
    }
    return rpc_result(id, describe_mcp_server(host_->version(), version));
  }
  if (method == "tools/list") {
    const auto name = client_name();
    return rpc_result(id, list_tools(pick_tool_set(name ? &*name : nullptr)));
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

Json Session::call_tool(const Json& id, const Json& params, std::string_view duplicate,
                        std::stop_token stop) {
  if (!params.is_object() || !params.contains("name") || !params["name"].is_string())
    return rpc_error(id, -32602, "failed to deserialize parameters: missing field `name`");
  const std::string name = params["name"].get<std::string>();
  Json arguments = params.value("arguments", Json());
  std::optional<std::vector<std::string>> fields;
  if (arguments.is_object() && arguments.contains("fields")) {
    const Json given = arguments["fields"];
    arguments.erase("fields");
    const bool texts =
        given.is_array() && std::ranges::all_of(given, [](const Json& f) { return f.is_string(); });
    if (!texts) return rpc_result(id, error_result(fields_refusal));
    if (!given.empty()) fields = given.get<std::vector<std::string>>();
  }
  const auto client = client_name();
  const ToolSet& set = pick_tool_set(client ? &*client : nullptr);
  const Tool* tool = set.find(name);
  if (!tool || !tool->runs_signed_out) {
    if (!host_->signed_in()) return rpc_result(id, error_result(signed_out_refusal));
    if (host_->moving_to_cloud()) return rpc_result(id, error_result(moving_refusal));
  }
  const auto started = std::chrono::steady_clock::now();
  CallOutcome outcome = std::unexpected(RpcError{-32602, "tool not found"});
  if (tool) {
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
