/*
 * Builds JSON texts by joining fixed raw-string pieces with the few values a test wants to vary.
 * Ids, names, statuses and purposes go in unescaped, so a quote or backslash in one breaks the
 * JSON. The longer texts, an idea's body and a listed item's content, pass through Json and may
 * hold such characters.
 */
#pragma once

// Answers of the stand-in cloud for the content records, each the least a
// reader takes, for the tests of the content calls and of what a chat
// message can reference.

#include <string>
#include <string_view>

namespace plovern_lib::testing::content {

inline std::string tag_json(std::string_view id = "t1", std::string_view name = "Hiring") {
  return R"({"id":")" + std::string(id) + R"(","name":")" + std::string(name) + R"(","createdAt":1})";
}

// tags is the JSON between the array's brackets, not a list of names: pass tag_json(), or several
// joined by commas. The default leaves an empty array.
inline std::string idea_json(std::string_view id, std::string_view body, std::string_view tags = "") {
  // dump() writes the quotes around the body as well as the escapes, so the pieces on either side
  // have none.
  return R"({"id":")" + std::string(id) + R"(","groupId":"g1","position":0,"body":)" +
         plovern_core::json::Json(std::string(body)).dump() + R"(,"createdBy":"u1","tags":[)" + std::string(tags) +
         R"(],"refIds":[],"issues":[],"createdAt":1,"updatedAt":2})";
}

inline std::string listed_json(std::string_view id, std::string_view content, std::string_view status = "draft") {
  return R"({"id":")" + std::string(id) + R"(","status":")" + std::string(status) + R"(","content":)" +
         plovern_core::json::Json(std::string(content)).dump() +
         R"(,"channels":[],"media":0,"createdAt":1,"updatedAt":2,"tags":[]})";
}

inline std::string publication_json(std::string_view id) {
  return R"({"id":")" + std::string(id) +
         R"(","status":"draft","content":"Hiring is a team sport.","channels":["linkedin-1"],"media":[],)"
         R"("posts":[],"refIds":[],"tags":[]})";
}

inline std::string asset_json(std::string_view id, std::string_view name = "team.png",
                              std::string_view purpose = "content") {
  return R"({"id":")" + std::string(id) + R"(","kind":"image","name":")" + std::string(name) +
         R"(","mime":"image/png","bytes":5,"purpose":")" + std::string(purpose) +
         R"(","source":"upload","tags":[],"createdBy":"u1","createdAt":1,"updatedAt":2})";
}

// author and counts stay empty objects and there is no text, which decode_ref still has to accept
// as a whole record.
inline std::string ref_json(std::string_view id) {
  return R"({"id":")" + std::string(id) +
         R"(","kind":"link","author":{},"media":[],"counts":{},"tags":[],"savedBy":"u1","createdAt":1,"updatedAt":2})";
}

inline const char* group_json = R"({"id":"g1","name":"Drafting","position":1,"ideas":4,"createdAt":1})";
inline const char* comment_json =
    R"({"id":"c1","ideaId":"i1","body":"Lead with the number.","createdBy":"u1","createdAt":1,"updatedAt":1})";

}  // namespace plovern_lib::testing::content
