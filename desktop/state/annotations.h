/*
 * Declares the operations that read, create, change and delete annotations and replies through the
 * shared AppState. Fetching and creating annotations are addressed by repository id and pull
 * request number; later changes need only the annotation's or the reply's own id. A default stop
 * token has no stop state, so a call made without one can't be cancelled through it.
 */
#pragma once

// Line annotations of a pull request and the replies in their threads.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "desktop/remote/annotations.h"
#include "desktop/result.h"

namespace plovern_lib {

// Declared only, since the functions take it by reference; a caller that touches its members
// includes app_state.h itself.
class AppState;

namespace state {

using plovern_core::annotations::Annotation;
using plovern_core::annotations::Annotations;
using plovern_core::annotations::Reply;

Result<Annotations> fetch_pull_annotations(AppState& state, std::string_view repository_id, std::uint32_t number,
                                           std::stop_token stop = {});
Result<Annotation> create_annotation(AppState& state, std::string_view repository_id, std::uint32_t number,
                                     const remote::annotations::NewAnnotation& annotation,
                                     std::stop_token stop = {});
// None takes the comment off, leaving the lines only highlighted.
Result<Annotation> change_annotation_body(AppState& state, std::string_view annotation_id,
                                          const std::optional<std::string>& body, std::stop_token stop = {});
Result<Annotation> set_annotation_resolved(AppState& state, std::string_view annotation_id, bool resolved,
                                           std::stop_token stop = {});
// The Result tests true whenever there is no error, so a caller must dereference it to read the
// bool inside.
Result<bool> delete_annotation(AppState& state, std::string_view annotation_id, std::stop_token stop = {});
Result<Reply> create_annotation_reply(AppState& state, std::string_view annotation_id, std::string_view body,
                                      std::stop_token stop = {});
Result<Reply> change_annotation_reply(AppState& state, std::string_view reply_id, std::string_view body,
                                      std::stop_token stop = {});
Result<bool> delete_annotation_reply(AppState& state, std::string_view reply_id, std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib
