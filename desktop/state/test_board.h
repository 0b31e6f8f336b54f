#pragma once

// The Ideas board as the stand-in cloud serves it (keys in an order of their
// own, with one the readers do not name) and as the window and the agents
// see it: an idea with two linked issues, one with nobody on it, a thread
// with a reply, a group and a content tag.

namespace plovern_lib::testing::board {

inline constexpr const char* served_idea =
    R"({"updatedAt":2,"id":"i1","groupId":"g1","position":-3,"body":"Why we hire slowly","createdBy":"u1",)"
    R"("tags":[{"createdAt":1,"name":"Hiring","id":"t1"}],"refIds":["r1"],"archived":false,)"
    R"("issues":[{"id":"s1","number":42,"title":"Draft","status":"in-progress","assigneeId":"u2"},)"
    R"({"status":"todo","title":"Edit","number":43,"id":"s2"}],"createdAt":1})";
inline constexpr const char* shown_idea =
    R"({"id":"i1","groupId":"g1","position":-3,"body":"Why we hire slowly","createdBy":"u1",)"
    R"("tags":[{"id":"t1","name":"Hiring","createdAt":1}],"refIds":["r1"],)"
    R"("issues":[{"id":"s1","number":42,"title":"Draft","status":"in-progress","assigneeId":"u2"},)"
    R"({"id":"s2","number":43,"title":"Edit","status":"todo","assigneeId":null}],"createdAt":1,"updatedAt":2})";

// An opener without `parentId`, whose reply comes without `replies`.
inline constexpr const char* served_thread =
    R"({"id":"c1","ideaId":"i1","body":"Lead with the number.","createdBy":"u1","createdAt":1,"updatedAt":1,)"
    R"("seen":true,"replies":[{"id":"c2","ideaId":"i1","parentId":"c1","body":"Done.","createdBy":"u2",)"
    R"("createdAt":2,"updatedAt":3}]})";
inline constexpr const char* shown_thread =
    R"({"id":"c1","ideaId":"i1","parentId":null,"body":"Lead with the number.","createdBy":"u1","createdAt":1,)"
    R"("updatedAt":1,"replies":[{"id":"c2","ideaId":"i1","parentId":"c1","body":"Done.","createdBy":"u2",)"
    R"("createdAt":2,"updatedAt":3,"replies":[]}]})";

inline constexpr const char* served_group =
    R"({"createdAt":1,"ideas":4,"position":1,"name":"Drafting","id":"g1","colour":"red"})";
inline constexpr const char* shown_group = R"({"id":"g1","name":"Drafting","position":1,"ideas":4,"createdAt":1})";

inline constexpr const char* served_tag = R"({"name":"Hiring","createdAt":1,"id":"t1","uses":3})";
inline constexpr const char* shown_tag = R"({"id":"t1","name":"Hiring","createdAt":1})";

}  // namespace plovern_lib::testing::board
