#pragma once

// The generic frame of a window command's row, for the area files only (it
// instantiates the record layer's codecs in the area that uses them):
//
//   command<&state::sign_in>("sign_in", "email", secret("password"))
//   at_once<&state::cancel_upload>("cancel_upload", "id")
//   with_dialog<&state::pick_picture>("pick_picture")
//
// The operation's parameters after the AppState are the arguments' types,
// read by key in the row's order, and its Result's value is the answer.

#include <fmt/format.h>

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "desktop/commands/call_upload.h"
#include "desktop/commands/table.h"
#include "desktop/result.h"
#include "desktop/state/app_state.h"
#include "json/record.h"

namespace plovern_lib::commands {

// An argument that holds a secret (a token, a key, a password): a refusal
// names what was given for it by its kind only ("a number"), never its value.
struct SecretKey {
  std::string_view name;
};
constexpr SecretKey secret(std::string_view key) {
  return {key};
}

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// What an argument is read into: a text view reads as the text it views, so
// an operation taking ids as std::string_view is a row of its own.
template <class T>
struct Stored {
  using type = std::decay_t<T>;
};
template <>
struct Stored<std::string_view> {
  using type = std::string;
};

template <class Op>
struct Operation;
template <class R, class... A>
struct Operation<Result<R> (*)(AppState&, A...)> {
  using Answer = R;
  using Params = std::tuple<typename Stored<A>::type...>;
  static constexpr std::size_t arity = sizeof...(A);
};

// One argument by its key: absent is none for an optional argument, else a
// refusal; present, it must read as T. A secret's refusal never quotes it.
template <class T>
Result<T> read_argument(const Call& call, std::string_view key, bool secret = false) {
  const auto& args = call.args;
  auto found = args.is_object() ? args.find(std::string(key)) : args.end();
  if (found == args.end()) {
    if constexpr (IsOptional<T>::value) return T{};
    return std::unexpected(
        argument_message(call.command, key, fmt::format("command {} missing required key {}", call.command, key)));
  }
  auto read = secret ? plovern_core::json::from_secret_value<T>(*found)
                     : plovern_core::json::from_arguments<T>(*found);
  if (!read) return std::unexpected(argument_message(call.command, key, read.error()));
  return std::move(*read);
}

// Taken by reference: a moved copy of a Result<bool> is one GCC's release
// build takes for read before it is set.
template <class R>
Result<Json> answer_json(Result<R>& result) {
  if (!result) return std::unexpected(std::move(result.error()));
  try {
    if constexpr (std::is_void_v<R>)
      return Json(nullptr);
    else
      return plovern_core::json::to_json(*result);
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

// Reads the arguments in order (the first failure answers), then runs Op.
// Bit J of Secrets marks the J-th argument a secret.
template <auto Op, unsigned Secrets>
void run_row(const Command& row, const std::shared_ptr<AppState>& state, Call& call, std::stop_token stop) {
  using Traits = Operation<decltype(Op)>;
  using Params = typename Traits::Params;
  constexpr std::size_t n = Traits::arity - 1;  // the stop token is last
  static_assert(std::is_same_v<std::tuple_element_t<n, Params>, std::stop_token>,
                "an operation takes its stop token last");
  if (!state) return call.respond(std::unexpected(missing_state_message(call.command)));
  Params params;
  std::optional<std::string> refused;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    auto one = [&]<std::size_t J>(std::integral_constant<std::size_t, J>) {
      if (refused) return;
      auto read = read_argument<std::tuple_element_t<J, Params>>(call, row.keys[J], (Secrets >> J) & 1u);
      if (!read)
        refused = std::move(read.error());
      else
        std::get<J>(params) = std::move(*read);
    };
    (void)one;  // no argument to read
    (one(std::integral_constant<std::size_t, I>{}), ...);
  }
  (std::make_index_sequence<n>{});
  if (refused) return call.respond(std::unexpected(std::move(*refused)));
  std::get<n>(params) = stop;
  auto result = std::apply([&](auto&&... p) { return Op(*state, std::move(p)...); }, std::move(params));
  call.respond(answer_json(result));
}

// A row whose operation asks the user through the shell's dialogs first:
// Op(AppState&, shell::Shell&, stop), no arguments.
template <auto Op>
void run_dialog_row(const Command&, const std::shared_ptr<AppState>& state, Call& call, std::stop_token stop) {
  if (!state) return call.respond(std::unexpected(missing_state_message(call.command)));
  if (!call.shell) return call.respond(std::unexpected(missing_shell_message(call.command)));
  auto result = Op(*state, *call.shell, stop);
  call.respond(answer_json(result));
}

// A row whose call sends a file as its raw body: Op(AppState&, name, bytes,
// stop).
template <auto Op>
void run_upload_row(const Command&, const std::shared_ptr<AppState>& state, Call& call, std::stop_token stop) {
  if (!state) return call.respond(std::unexpected(missing_state_message(call.command)));
  auto upload = read_call_upload(call);
  if (!upload) return call.respond(std::unexpected(std::move(upload.error())));
  auto result = Op(*state, upload->name, upload->bytes, stop);
  call.respond(answer_json(result));
}

template <class K>
constexpr std::string_view key_name(K key) {
  if constexpr (std::is_same_v<K, SecretKey>)
    return key.name;
  else
    return key;
}

template <class... K>
constexpr unsigned secret_bits() {
  unsigned bits = 0, bit = 1;
  ((bits |= std::is_same_v<K, SecretKey> ? bit : 0u, bit <<= 1), ...);
  return bits;
}

template <auto Op, class... K>
constexpr Command make_row(std::string_view name, Kind kind, K... keys) {
  static_assert(sizeof...(K) + 1 == Operation<decltype(Op)>::arity, "one key for each argument");
  static_assert(sizeof...(K) <= max_keys);
  return Command{name, kind, &run_row<Op, secret_bits<K...>()>, {key_name(keys)...}, sizeof...(K), false};
}

}  // namespace detail

// A row run as its own task.
template <auto Op, class... K>
constexpr Command command(std::string_view name, K... keys) {
  return detail::make_row<Op>(name, Kind::task, keys...);
}

// A row answered at once on the delivering thread.
template <auto Op, class... K>
constexpr Command at_once(std::string_view name, K... keys) {
  return detail::make_row<Op>(name, Kind::at_once, keys...);
}

// A row run as its own task that shows a dialog of the calling shell first.
template <auto Op>
constexpr Command with_dialog(std::string_view name) {
  return Command{name, Kind::task, &detail::run_dialog_row<Op>, {}, 0, false};
}

// A row run as its own task whose call sends a file's bytes as its body.
template <auto Op>
constexpr Command with_upload(std::string_view name) {
  return Command{name, Kind::task, &detail::run_upload_row<Op>, {}, 0, false};
}

}  // namespace plovern_lib::commands
