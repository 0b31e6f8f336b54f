#pragma once

// Work items as the stand-in cloud serves them, and as a command or a tool
// writes them back: every key in its order, null for what is missing.

namespace plovern_lib::testing::work_items {

constexpr const char* served_comment =
    R"({"id":"c1","issueId":"i1","body":"b","createdBy":"u1","createdAt":1,"updatedAt":1})";
constexpr const char* shown_comment =
    R"({"id":"c1","issueId":"i1","parentId":null,"body":"b","createdBy":"u1","createdAt":1,"updatedAt":1,)"
    R"("replies":[]})";
constexpr const char* served_label = R"({"id":"l1","name":"Bug","createdAt":1})";
constexpr const char* served_project =
    R"({"id":"j1","name":"P","status":"planned","priority":"none","issues":{"done":0,"total":0},)"
    R"("createdBy":"u1","createdAt":1,"updatedAt":1})";
constexpr const char* shown_project =
    R"({"id":"j1","name":"P","summary":null,"description":null,"status":"planned","priority":"none",)"
    R"("leadId":null,"startOn":null,"targetOn":null,"issues":{"done":0,"total":0},"createdBy":"u1",)"
    R"("createdAt":1,"updatedAt":1})";

}  // namespace plovern_lib::testing::work_items
