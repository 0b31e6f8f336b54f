// Readers, writers and schemas of the work-item areas' answers and argument
// records, from inline JSON.

#include <gtest/gtest.h>

#include "desktop/models/github_host.h"
#include "desktop/remote/annotations.h"
#include "desktop/remote/diffs.h"
#include "desktop/remote/github.h"
#include "desktop/remote/issues.h"
#include "desktop/remote/projects.h"
#include "desktop/remote/pulls.h"
#include "json/cases.h"
#include "json/record.h"

namespace plovern_lib {
namespace {

namespace json = plovern_core::json;


using json::cases::run_all;

// The first four members without braces, so a test can put its own members after them and close
// the object itself.
constexpr const char* repo = R"("id":"r","owner":"a","name":"b","description":"d")";

// Covers the two kinds of record: Repository and Repositories skip a key they do not know, while
// Layer and Layers refuse it. Changing one from open to closed, or back, shows up here.
TEST(WorkItemReaders, RepositoriesAndLayers) {
  using plovern_core::github::Repository;
  // Left without its closing brace on purpose: the texts below add a context or an extra key
  // first, and the first case adds only the brace.
  const std::string with_times = std::string("{") + repo + R"(,"createdAt":1,"updatedAt":2)";
  const std::string null_context = with_times + R"(,"context":null})";
  const std::string extra = with_times + R"(,"stars":{"a":[1]}})";
  const std::string no_description = R"({"id":"r","owner":"a","name":"b","createdAt":1,"updatedAt":2})";
  // Each case is a name, a JSON text and the message expected, empty when the text must read. The
  // array form takes the members in declared order, here id, owner, name, description, context and
  // the two times, so a null must hold the place of a missing context: six values are too few, and
  // an eighth is left over as trailing characters. The strings made in the list live until the
  // call ends, so their c_str pointers hold.
  run_all<Repository>({
      {"no context", (with_times + "}").c_str(), ""},
      {"null context", null_context.c_str(), ""},
      {"an extra key skipped", extra.c_str(), ""},
      {"no description", no_description.c_str(), "missing field `description`"},
      {"all seven as an array", R"(["r","a","b","d",null,1,2])", ""},
      {"six", R"(["r","a","b","d",null,1])", "invalid length 6, expected struct Repository with 7 elements"},
      {"eight", R"(["r","a","b","d",null,1,2,3])", "trailing characters"},
      {"createdAt a fraction", R"(["r","a","b","d",null,1.5,2])", "invalid type: floating point `1.5`, expected i64"},
  });
  // A context of null reads as no value, the same as a context left out.
  EXPECT_FALSE(json::from_text<Repository>(null_context)->context);
  // Skipping unknown keys does not loosen the known one: it may not come twice, and null does not
  // stand for an empty list.
  run_all<remote::github::Repositories>({
      {"empty", R"({"repositories":[]})", ""},
      {"next skipped", R"({"repositories":[],"next":null})", ""},
      {"twice", R"({"repositories":[],"repositories":[]})", "duplicate field `repositories`"},
      {"null", R"({"repositories":null})", "invalid type: null, expected a sequence"},
  });
  using plovern_core::layers::Layer;
  using plovern_core::layers::Layers;
  // The array of three shows that a closed record still has an array form; closed only concerns
  // unknown keys. With three names or more the message says "expected one of".
  run_all<Layer>({
      {"three", R"({"id":"l","name":"n","description":"d"})", ""},
      {"an extra key refused", R"({"id":"l","name":"n","description":"d","createdAt":1})",
       "unknown field `createdAt`, expected one of `id`, `name`, `description`"},
      {"as an array", R"(["l","n","d"])", ""},
      {"an array of two", R"(["l","n"])", "invalid length 2, expected struct Layer with 3 elements"},
  });
  // With a single known name the message lists it plainly, without "one of".
  run_all<Layers>({
      {"none", R"({"layers":[]})", ""},
      {"a second key", R"({"layers":[],"next":null})", "unknown field `next`, expected `layers`"},
  });
  // Mixes the two forms in one list, the first layer as an array and the second as an object. The
  // ids come out as "b" then "a", which sorting by id or name would turn round.
  auto order = json::from_text<Layers>(R"({"layers":[["b","B","x"],{"id":"a","name":"A","description":"y"}]})");
  ASSERT_TRUE(order);
  EXPECT_EQ(order->layers[0].id + order->layers[1].id, "ba");
}

// Everything an annotation requires except side and number, so the cases can give those two good
// or bad values without writing a key twice, which would fail as a duplicate.
constexpr const char* annotation_start =
    R"({"id":"n","repositoryId":"r","path":"a","startLine":1,"endLine":2,"commit":"c",)"
    R"("createdBy":"u","createdAt":1,"updatedAt":1)";

TEST(WorkItemReaders, AnnotationsAndReplies) {
  using plovern_core::annotations::Annotation;
  // Puts the members given after the common start and closes the object; rest must therefore begin
  // with a comma.
  auto with = [](std::string rest) { return std::string(annotation_start) + rest + "}"; };
  const auto plain = with(R"(,"side":"head","number":7)");
  // Also carries an unknown key, x, with an array as its value, which has to be skipped whole.
  const auto body_null = with(R"(,"side":"base","number":7,"body":null,"resolvedBy":null,"resolvedAt":null,"x":[])");
  const auto replies_null = with(R"(,"side":"head","number":7,"replies":null)");
  const auto capitals = with(R"(,"side":"HEAD","number":7)");
  const auto negative = with(R"(,"side":"head","number":-1)");
  // Replies is the last of the 15 elements and may be missing, from an object or from the end of
  // an array: 14 values read. With 13, resolvedAt is missing too, and that one must be present in
  // an array, if only as null. Null is refused for replies, though it reads as none for body,
  // resolvedBy and resolvedAt.
  run_all<Annotation>({
      {"without replies or body", plain.c_str(), ""},
      {"nulls read as none", body_null.c_str(), ""},
      {"replies null", replies_null.c_str(), "invalid type: null, expected a sequence"},
      {"side in capitals", capitals.c_str(), "unknown variant `HEAD`, expected `head` or `base`"},
      {"number -1", negative.c_str(), "invalid value: integer `-1`, expected u32"},
      {"ends before replies", R"(["n","r",7,"a","head",1,2,"c",null,"u",1,1,null,null])", ""},
      {"ends before resolvedAt", R"(["n","r",7,"a","head",1,2,"c",null,"u",1,1,null])",
       "invalid length 13, expected struct Annotation with 15 elements"},
  });
  auto read = json::from_text<Annotation>(plain);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->replies.empty());
  // One check for three members: it fails as soon as any of them holds a value.
  EXPECT_FALSE(read->body || read->resolved_by || read->resolved_at);
  // 4294967296 is one more than the largest u32, so it must be refused rather than wrapped round
  // to 0.
  const auto big = with(R"(,"side":"head","number":4294967296)");
  EXPECT_EQ(json::cases::without_position(json::from_text<Annotation>(big).error()),
            "invalid value: integer `4294967296`, expected u32");
  // A reply has no member that may be left out, so an array one short of six already fails, while
  // an unknown key in an object is skipped.
  run_all<plovern_core::annotations::Reply>({
      {"whole", R"({"id":"p","annotationId":"n","body":"b","createdBy":"u","createdAt":1,"updatedAt":1,"x":1})", ""},
      {"no body", R"({"id":"p","annotationId":"n","createdBy":"u","createdAt":1,"updatedAt":1})",
       "missing field `body`"},
      {"five values", R"(["p","n","b","u",1])", "invalid length 5, expected struct Reply with 6 elements"},
  });
  // The list's own record is open too: a key beside annotations does not stop the reading.
  run_all<plovern_core::annotations::Annotations>({{"extra skipped", R"({"annotations":[],"more":true})", ""}});
}

// Lacks status and number, which the cases supply, and the six members that may be absent:
// leasedOn, heardAt, leaseUntil, groups, error and supersededBy.
constexpr const char* diff_start =
    R"({"id":"d","repositoryId":"r","headSha":"h","baseSha":"b","startedBy":"u",)"
    R"("attempts":1,"layers":[],"files":0,"truncated":false,"createdAt":1,"updatedAt":1)";

// The diff itself skips unknown keys, but the groups inside it, and the files placed in a group,
// refuse them. Strictness is set per record and is not inherited from the one around it.
TEST(WorkItemReaders, Diffs) {
  using plovern_core::diffs::Diff;
  auto with = [](std::string rest) { return std::string(diff_start) + rest + "}"; };
  const auto bare = with(R"(,"status":"built","number":1)");
  // The six optional members given as null, together with an unknown key, must read just as if
  // they had been left out.
  const auto nulls = with(R"(,"status":"built","number":1,"leasedOn":null,"heardAt":null,"leaseUntil":null,"groups":null,)"
                          R"("error":null,"supersededBy":null,"other":1)");
  const auto empty_groups = with(R"(,"status":"built","number":1,"groups":[])");
  // Holds two edges at once: 4294967295, the largest u32, is still a valid number, and a group's
  // layer may be null or missing.
  const auto other = with(R"(,"status":"built","number":4294967295,"groups":[{"layer":null,"files":[]},{"files":[]}])");
  const auto group_extra = with(R"(,"status":"built","number":1,"groups":[{"layer":"l","files":[],"why":"x"}])");
  const auto no_files = with(R"(,"status":"built","number":1,"groups":[{"layer":"l"}])");
  // Its path and why are the known members of a placed file; only the third key, at, is to blame
  // for the refusal.
  const auto placed_extra = with(R"(,"status":"built","number":1,"groups":[{"files":[{"path":"a","why":"w","at":1}]}])");
  const auto queued = with(R"(,"number":1,"status":"queued")");
  const auto too_big = with(R"(,"status":"built","number":4294967296)");
  // The statuses are a closed set of words, so "queued" fails with the full list. A change to the
  // words or to their order must be repeated in that message.
  run_all<Diff>({
      {"six missing", bare.c_str(), ""},
      {"six null", nulls.c_str(), ""},
      {"groups empty", empty_groups.c_str(), ""},
      {"Other", other.c_str(), ""},
      {"a group's extra key", group_extra.c_str(), "unknown field `why`, expected `layer` or `files`"},
      {"a group without files", no_files.c_str(), "missing field `files`"},
      {"a placed file's extra key", placed_extra.c_str(), "unknown field `at`, expected `path` or `why`"},
      {"queued", queued.c_str(),
       "unknown variant `queued`, expected one of `waiting`, `building`, `built`, `failed`, `superseded`"},
      {"number too big", too_big.c_str(), "invalid value: integer `4294967296`, expected u32"},
  });
  // Null gives no groups at all, while the empty list in the next check gives groups that are
  // present and hold nothing. Code that reads groups must keep the two apart.
  EXPECT_FALSE(json::from_text<Diff>(nulls)->groups);
  EXPECT_TRUE(json::from_text<Diff>(empty_groups)->groups->empty());
  auto read = json::from_text<Diff>(other);
  ASSERT_TRUE(read);
  // The second group of the text has no layer key, and reads as a group without a layer just as
  // the first one, with null, is accepted.
  EXPECT_FALSE((*read->groups)[1].layer);
  // The list is required even when nothing was viewed: an empty object is an error, not an empty
  // list.
  run_all<plovern_core::diffs::Viewed>({
      {"none viewed", R"({"paths":[]})", ""},
      {"empty object", "{}", "missing field `paths`"},
  });
  // A file's patch may be missing. In the second case the status "x" is passed over and the
  // message is about deletions, so status is not held to a fixed set of words here. The last case
  // shows that nothing may follow the value, even after a complete object.
  run_all<plovern_core::diffs::Snapshot>({
      {"a file without patch", R"({"files":[{"path":"a","status":"added","additions":1,"deletions":0}],)"
                               R"("truncated":false})",
       ""},
      {"deletions too big", R"({"files":[{"path":"a","status":"x","additions":1,"deletions":4294967296}],)"
                            R"("truncated":false})",
       "invalid value: integer `4294967296`, expected u32"},
      {"trailing text", R"({"files":[],"truncated":true} x)", "trailing characters"},
  });
}

TEST(WorkItemReaders, LabelsAndProjects) {
  using plovern_core::issues::IssueLabel;
  // The array order is id, name, createdAt. A value of the wrong kind is quoted in the message, so
  // the string "l" appears there with its quotation marks.
  run_all<IssueLabel>({
      {"a colour skipped", R"({"id":"l","name":"Bug","createdAt":1,"color":"red"})", ""},
      {"no createdAt", R"({"id":"l","name":"Bug"})", "missing field `createdAt`"},
      {"three values", R"(["l","Bug",1])", ""},
      {"two values", R"(["l","Bug"])", "invalid length 2, expected struct IssueLabel with 3 elements"},
      {"a string", R"("l")", "invalid type: string \"l\", expected struct IssueLabel"},
  });
  run_all<remote::issues::Labels>({{"none", R"({"labels":[]})", ""}, {"null", R"({"labels":null})",
                                                                       "invalid type: null, expected a sequence"}});
  using plovern_core::issues::Project;
  // The smallest project that reads: summary, description, leadId, startOn and targetOn are left
  // out. The x at the end is an unknown key and is skipped.
  const std::string least = R"({"id":"j","name":"P","status":"planned","priority":"none",)"
                            R"("issues":{"done":0,"total":0},"createdBy":"u","createdAt":1,"updatedAt":1,"x":1})";
  // Progress takes the array form inside a project as well, so [0,1] stands for done 0 and total
  // 1, and [0] fails with the inner record's name and length. The thirteen values need a null in
  // each optional place, since a position cannot be skipped in the middle.
  run_all<Project>({
      {"five none", least.c_str(), ""},
      {"no issues",
       R"({"id":"j","name":"P","status":"planned","priority":"none","createdBy":"u","createdAt":1,"updatedAt":1})",
       "missing field `issues`"},
      {"a critical priority",
       R"({"id":"j","name":"P","status":"planned","priority":"critical","issues":[0,0],"createdBy":"u",)"
       R"("createdAt":1,"updatedAt":1})",
       "unknown variant `critical`, expected one of `none`, `urgent`, `high`, `medium`, `low`"},
      {"thirteen values", R"(["j","P",null,null,"planned","none",null,null,null,[0,1],"u",1,1])", ""},
      {"twelve values", R"(["j","P",null,null,"planned","none",null,null,null,[0,1],"u",1])",
       "invalid length 12, expected struct Project with 13 elements"},
      {"progress of one", R"(["j","P",null,null,"planned","none",null,null,null,[0],"u",1,1])",
       "invalid length 1, expected struct Progress with 2 elements"},
  });
  auto read = json::from_text<Project>(least);
  ASSERT_TRUE(read);
  // Checks the values behind the case "five none": each of the five members left out must come
  // back empty.
  EXPECT_FALSE(read->summary || read->description || read->lead_id || read->start_on || read->target_on);
}

// Argument records are read more strictly than the answers tested above: a key they do not know is
// an error. Limits that the schemas only describe in words are not checked by these readers.
TEST(WorkItemArguments, ReadersAndMessages) {
  using remote::annotations::NewAnnotation;
  run_all<NewAnnotation>({
      {"all six", R"({"path":"a","side":"head","startLine":0,"endLine":5000,"commit":"c","body":"b"})", ""},
      {"a repositoryId",
       R"({"path":"a","side":"head","startLine":1,"endLine":2,"commit":"c","repositoryId":"r"})",
       "unknown field `repositoryId`, expected one of `path`, `side`, `startLine`, `endLine`, `commit`, `body`"},
      {"no commit", R"({"path":"a","side":"head","startLine":1,"endLine":2})", "missing field `commit`"},
      {"twice", R"({"path":"a","path":"b"})", "duplicate field `path`"},
      {"five values", R"(["a","base",1,2,"c"])", ""},
      {"four values", R"(["a","base",1,2])", "invalid length 4, expected struct NewAnnotation with 6 elements"},
      {"seven values", R"(["a","base",1,2,"c",null,1])", "trailing characters"},
      {"a line too long", R"(["a","base",1,4294967296,"c"])", "invalid value: integer `4294967296`, expected u32"},
      {"a string", R"("x")", "invalid type: string \"x\", expected struct NewAnnotation"},
  });
  using remote::pulls::PullFilter;
  using remote::pulls::PullNamed;
  // The reader accepts no name at all, and a url together with a number, so it does not enforce
  // that a pull request is named in one way only. Code that receives a PullNamed cannot take that
  // for granted.
  run_all<PullNamed>({
      {"nothing", "{}", ""},
      {"url and number", R"({"url":"acme/app#1","number":0})", ""},
      {"number null", R"({"number":null})", ""},
      {"an owner", R"({"owner":"acme"})", "unknown field `owner`, expected one of `url`, `repositoryId`, `number`"},
      {"number -1", R"({"number":-1})", "invalid value: integer `-1`, expected u32"},
      {"number a fraction", R"({"number":1.5})", "invalid type: floating point `1.5`, expected u32"},
  });
  // The search of 300 letters reads although the schema speaks of 200 characters: the length is
  // not this reader's concern.
  run_all<PullFilter>({
      {"every pull request", "{}", ""},
      {"a long search", (R"({"search":")" + std::string(300, 'w') + R"("})").c_str(), ""},
      {"a limit", R"({"limit":5})", "unknown field `limit`, expected `search` or `repositoryId`"},
      {"search a number", R"({"search":5})", "invalid type: integer `5`, expected a string"},
  });
  // One list serves NewIssue and IssueChange, whose messages name the same members in the same
  // order. A member added to either record has to be added here, or the labels cases fail.
  constexpr const char* issue_members =
      "expected one of `title`, `description`, `status`, `priority`, `assigneeId`, `dueOn`, `labelIds`, "
      "`parentId`, `projectId`, `ideaIds`";
  const std::string labels = std::string("unknown field `labels`, ") + issue_members;
  using remote::issues::IssueChange;
  using remote::issues::IssueFilter;
  using remote::issues::NewIssue;
  // Null is taken as not given for status and priority, but not for title or for the two lists,
  // which must be arrays when present. An unknown status lists the words of the issue statuses.
  run_all<NewIssue>({
      {"nothing", "{}", "missing field `title`"},
      {"null words", R"({"title":"t","status":null,"priority":null})", ""},
      {"labelIds null", R"({"title":"t","labelIds":null})", "invalid type: null, expected a sequence"},
      {"ideaIds null", R"({"title":"t","ideaIds":null})", "invalid type: null, expected a sequence"},
      {"title null", R"({"title":null})", "invalid type: null, expected a string"},
      {"labels", R"({"title":"t","labels":[]})", labels.c_str()},
      {"status open", R"({"title":"t","status":"open"})",
       "unknown variant `open`, expected one of `backlog`, `todo`, `in-progress`, `in-review`, `done`, `canceled`"},
  });
  // Description is read here although the IssueChange schema checked below does not offer it. The
  // labels case expects it among the known names too.
  run_all<IssueChange>({
      {"a description is read", R"({"description":null})", ""},
      {"labels", R"({"labels":[]})", labels.c_str()},
  });
  // An empty list and a missing one both read, but null does not. In the priorities case "high" is
  // valid and "now" is not, so one bad word refuses the whole filter.
  run_all<IssueFilter>({
      {"nothing", "{}", ""},
      {"statuses null", R"({"statuses":null})", "invalid type: null, expected a sequence"},
      {"statuses empty", R"({"statuses":[],"search":null})", ""},
      {"a priority unknown", R"({"priorities":["high","now"]})",
       "unknown variant `now`, expected one of `none`, `urgent`, `high`, `medium`, `low`"},
  });
  // Shared wording for the unknown-key message of a project, with its members in declared order.
  constexpr const char* project_members =
      "expected one of `name`, `summary`, `description`, `status`, `priority`, `leadId`, `startOn`, `targetOn`";
  const std::string lead = std::string("unknown field `lead`, ") + project_members;
  constexpr const char* project_words =
      "expected one of `backlog`, `planned`, `in-progress`, `completed`, `canceled`";
  const std::string active = std::string("unknown variant `active`, ") + project_words;
  const std::string todo = std::string("unknown variant `todo`, ") + project_words;
  using remote::projects::NewProject;
  using remote::projects::ProjectChange;
  run_all<NewProject>({
      {"nothing", "{}", "missing field `name`"},
      {"a lead", R"({"name":"n","lead":"u"})", lead.c_str()},
      {"active", R"({"name":"n","status":"active"})", active.c_str()},
      {"todo", R"({"name":"n","status":"todo"})", todo.c_str()},
  });
  // Unlike NewAnnotation, a ProjectChange has no array form: any array is refused by its type,
  // before its length or values count. Its description reads, as it does for an issue change.
  run_all<ProjectChange>({
      {"a description is read", R"({"description":"d"})", ""},
      {"an array", R"(["n"])", "invalid type: sequence, expected struct ProjectChange"},
  });
  // Repeats are kept by the reader, so three words give three entries even when two are alike.
  // Whoever needs each status once must drop the doubles afterwards.
  EXPECT_EQ(remote::issues::read_issue_statuses(json::Json::parse(R"(["done","done","todo"])"))->size(), 3u);
  // Null is a failure here, not an empty list of priorities.
  EXPECT_FALSE(remote::issues::read_issue_priorities(json::Json(nullptr)));
}

// Reads a text and writes it back, which shows which absent members disappear, which are written
// as null and which keep an empty list. The expected texts are exact, so they also fix the order
// of the members.
TEST(WorkItemArguments, WrittenForms) {
  using remote::issues::IssueChange;
  using remote::issues::NewIssue;
  using remote::projects::NewProject;
  using remote::projects::ProjectChange;
  // Status null is dropped, but labelIds is written as an empty list even though it was not given;
  // ideaIds, also not given, is left out.
  EXPECT_EQ(json::to_text(*json::from_text<NewIssue>(R"({"title":"t","status":null})")),
            R"({"title":"t","labelIds":[]})");
  // The text gives ideaIds before priority, and the result has them the other way round with
  // labelIds between: members are written in declared order, not in the order read.
  EXPECT_EQ(json::to_text(*json::from_text<NewIssue>(R"({"title":"t","ideaIds":["i"],"priority":"low"})")),
            R"({"title":"t","priority":"low","labelIds":[],"ideaIds":["i"]})");
  // Tells the three states of a change apart. A null assigneeId is kept, since it takes the
  // assignee off; a null title or labelIds means no change and is dropped; an empty ideaIds is
  // kept, since it unlinks all ideas. Losing one of these differences would turn a clearing into
  // no change, or the reverse.
  EXPECT_EQ(json::to_text(*json::from_text<IssueChange>(
                R"({"ideaIds":[],"assigneeId":null,"title":null,"labelIds":null,"dueOn":"d"})")),
            R"({"assigneeId":null,"dueOn":"d","ideaIds":[]})");
  EXPECT_EQ(json::to_text(*json::from_text<NewProject>(R"({"name":"n","status":null})")), R"({"name":"n"})");
  // A project must have a name, so null cannot clear it and counts as left out; the change that
  // results is empty.
  EXPECT_EQ(json::to_text(*json::from_text<ProjectChange>(R"({"name":null})")), "{}");
  // A lead can be taken off, so here the same null has to survive the writing.
  EXPECT_EQ(json::to_text(*json::from_text<ProjectChange>(R"({"leadId":null})")), R"({"leadId":null})");
  // A new layer carries no id key at all, not an id of null; the next check shows the key coming
  // back once there is an id.
  EXPECT_EQ(json::to_text(remote::github::NewLayer{std::nullopt, "N", "d"}), R"({"name":"N","description":"d"})");
  EXPECT_EQ(json::to_text(remote::github::NewLayer{"l", "N", "d"}), R"({"id":"l","name":"N","description":"d"})");
  // The braces fill url, repositoryId and number in declared order; the empty url leaves no key
  // behind.
  EXPECT_EQ(json::to_text(remote::pulls::PullNamed{std::nullopt, "r", 118}), R"({"repositoryId":"r","number":118})");
  // A default NewAnnotation is on the head side, and its absent body is written as null, where the
  // absent id of a NewLayer is omitted. The choice is made member by member.
  EXPECT_EQ(json::to_text(remote::annotations::NewAnnotation{}),
            R"({"path":"","side":"head","startLine":0,"endLine":0,"commit":"","body":null})");
}

// The schema of an optional text that has no description of its own.
constexpr const char* text_or_null = R"({"type":["string","null"]})";

// The same schema with a description. Dumping the text as JSON adds the quotation marks and
// escapes line breaks and inner quotes, so callers write it as plain C++ text.
std::string texted(const char* description) {
  return std::string(R"({"description":)") + json::Json(description).dump() + R"(,"type":["string","null"]})";
}

// Makes one entry for $defs, without braces around it, so that entries can be joined with commas.
// For path p and the names a and b it gives "p":{"type":"string","enum":["a","b"]}.
std::string words(const char* path, std::initializer_list<const char*> names) {
  json::Json list = json::Json::array();
  for (const char* n : names) list.push_back(n);
  return std::string("\"") + path + R"(":{"type":"string","enum":)" + list.dump() + "}";
}

// Built once and shared by several schemas below, so a status added to the type is added to the
// tests in one place. The order of the words counts for the messages tested above.
const std::string status_words =
    words("plovern_core::issues::status::Status", {"backlog", "todo", "in-progress", "in-review", "done", "canceled"});
const std::string priority_words =
    words("plovern_core::issues::priority::Priority", {"none", "urgent", "high", "medium", "low"});
// Keyed by the project's own status type, so it can stand beside the priority words in one $defs
// without a clash.
const std::string project_words = words("plovern_core::issues::project::ProjectStatus",
                                        {"backlog", "planned", "in-progress", "completed", "canceled"});

// The schema of an optional member whose type lives in $defs: either a reference to that entry or
// null. The path must be the one given to words, or the reference would point at nothing. Without
// a description the key is left out rather than written empty.
std::string or_null(const char* path, const char* description = nullptr) {
  std::string out = "{";
  if (description) out += R"("description":)" + json::Json(description).dump() + ",";
  return out + R"("anyOf":[{"$ref":"#/$defs/)" + path + R"("},{"type":"null"}]})";
}

TEST(WorkItemSchemas, NewAnnotation) {
  // The minimum of 0 comes with the unsigned type, while the rule that lines count from 1 stands
  // only in the description. That description, on startLine, speaks for both lines, so endLine has
  // none. Body has a default of null and is therefore not among the required members.
  EXPECT_TRUE(json::cases::same_schema(*json::root_schema<remote::annotations::NewAnnotation>(), R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema",
    "title": "NewAnnotation",
    "description": "Lines to annotate. In JSON: `{ \"path\": \"api/src/lib.rs\", \"side\": \"head\", \"startLine\": 40,\n\"endLine\": 42, \"commit\": \"9f3c1d2\", \"body\": \"Why twice?\" }`.",
    "type": "object",
    "properties": {
      "path": {"description": "The changed file, by its path on the head (as list_pull_request_files lists it).",
               "type": "string"},
      "side": {"description": "\"head\" for lines after the change (kept or added, numbered as the head reads), \"base\" for\nlines taken out (numbered as the base reads).",
               "$ref": "#/$defs/plovern_core::annotations::Side"},
      "startLine": {"description": "The first and last lines, both counted, from 1, at most 1,000 apart.",
                    "type": "integer", "format": "uint32", "minimum": 0},
      "endLine": {"type": "integer", "format": "uint32", "minimum": 0},
      "commit": {"description": "The commit that side is at now: the pull request's head SHA for \"head\", its base SHA for\n\"base\" (list_pull_request_files' `headSha` and `baseSha`).",
                 "type": "string"},
      "body": {"description": "A comment in markdown, up to 10,000 characters; none to only highlight the lines.",
               "type": ["string", "null"], "default": null}
    },
    "additionalProperties": false,
    "required": ["path", "side", "startLine", "endLine", "commit"],
    "$defs": {"plovern_core::annotations::Side": {"type": "string", "enum": ["head", "base"]}}
  })"));
}

TEST(WorkItemSchemas, PullNamedAndPullFilter) {
  // The host is spliced in from the constant in the models, so the expected text follows it if it
  // changes. The raw string is closed and reopened around each use.
  const std::string host(models::github_web_host);
  // No member is required and none has a default, in line with the reader accepting an empty
  // object. That a url excludes the other two is said only in the descriptions.
  const std::string named = R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema",
    "title": "PullNamed",
    "description": "A PR to link, named one of two ways, as the API takes it. In JSON:\n`{ \"url\": \"acme/app#118\" }`, `{ \"url\": \"https://)" +
                            host + R"(/acme/app/pull/118\" }`, or\n`{ \"repositoryId\": \"…\", \"number\": 118 }`.",
    "type": "object",
    "properties": {
      "url": {"description": "Its reference (\"acme/app#118\") or its address on )" + host +
                            R"(; leave out the other two.", "type": ["string", "null"]},
      "repositoryId": {"description": "The org's repository it is on (an id from list_repositories), with its `number`.",
                       "type": ["string", "null"]},
      "number": {"description": "Its number on that repository: 118 for acme/app#118.",
                 "type": ["integer", "null"], "format": "uint32", "minimum": 0}
    },
    "additionalProperties": false,
    "$defs": {}
  })";
  EXPECT_TRUE(json::cases::same_schema(*json::root_schema<remote::pulls::PullNamed>(), named));
  // The limit of 200 characters is part of the description and not a maxLength, which agrees with
  // the reader test that accepts 300.
  EXPECT_TRUE(json::cases::same_schema(*json::root_schema<remote::pulls::PullFilter>(), R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema",
    "title": "PullFilter",
    "description": "Which PRs the picker searches. In JSON: `{ \"search\": \"hiring\", \"repositoryId\": \"…\" }`; `{}`\nfor every PR of every listed repository, latest updated first.",
    "type": "object",
    "properties": {
      "search": {"description": "Words the PRs hold (GitHub's search), up to 200 characters.", "type": ["string", "null"]},
      "repositoryId": {"description": "Only this repository's PRs (an id from list_repositories); every listed one's when left out.",
                       "type": ["string", "null"]}
    },
    "additionalProperties": false,
    "$defs": {}
  })"));
}

TEST(WorkItemSchemas, Issues) {
  // Only title is required. labelIds has a default of [] and ideaIds has none, which matches the
  // written forms: the first is always written, the second left out when not given. Both are plain
  // arrays without null, as the reader refuses null for them.
  const std::string new_issue = std::string(R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema",
    "title": "NewIssue",
    "description": "An issue to add. In JSON: `{ \"title\": \"Draft the hiring post\", \"status\": \"todo\", \"priority\": \"high\",\n\"assigneeId\": \"<user>\", \"dueOn\": \"2026-11-02\", \"labelIds\": [\"…\"] }`.",
    "type": "object",
    "properties": {
      "title": {"description": "One line, up to 255 characters: what is to be done.", "type": "string"},
      "description": )") + texted("What it takes, in markdown, up to 20,000 characters.") + R"(,
      "status": )" + or_null("plovern_core::issues::status::Status", "Where it starts; the backlog when not given.") + R"(,
      "priority": )" + or_null("plovern_core::issues::priority::Priority", "How urgent it is; none when not given.") + R"(,
      "assigneeId": )" + texted("The member who has it (a user id from list_org_members); no one when not given.") + R"(,
      "dueOn": )" + texted("When it is due, a day: \"2026-11-02\".") + R"(,
      "labelIds": {"description": "Its labels (ids from list_issue_labels), each once, at most 20.",
                   "type": "array", "items": {"type": "string"}, "default": []},
      "parentId": )" + texted("The issue it is a step of, by its id or its number (\"12\"), making it a sub-issue; a\ntop-level issue when not given.") + R"(,
      "projectId": )" + texted("The project it belongs to (an id from list_projects); none when not given.") + R"(,
      "ideaIds": {"description": "The ideas it carries out (ids from list_ideas), each once, at most 20.",
                  "type": "array", "items": {"type": "string"}}
    },
    "additionalProperties": false,
    "required": ["title"],
    "$defs": {)" + status_words + "," + priority_words + "}}";
  EXPECT_TRUE(json::cases::same_schema(*json::root_schema<remote::issues::NewIssue>(), new_issue));

  // Here labelIds and ideaIds may also be null, which the reader treats as left out, while []
  // takes everything off. No member is required, so an empty change is valid. The record's text
  // mentions a description, but the properties do not list one.
  const std::string change = std::string(R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema",
    "title": "IssueChange",
    "description": "What changes of an issue: each part given replaces what it had, each left out stays; `null`\ntakes off a description, an assignee or a due day.",
    "type": "object",
    "properties": {
      "title": )") + text_or_null + R"(,
      "status": )" + or_null("plovern_core::issues::status::Status") + R"(,
      "priority": )" + or_null("plovern_core::issues::priority::Priority") + R"(,
      "assigneeId": )" + texted("The member who has it from now on (a user id from list_org_members); null for no one.") + R"(,
      "dueOn": )" + texted("When it is due from now on, a day (\"2026-11-02\"); null for never.") + R"(,
      "labelIds": {"description": "All its labels from now on; `[]` takes them all off.",
                   "type": ["array", "null"], "items": {"type": "string"}},
      "parentId": )" + texted("The issue it is a step of from now on, by its id or its number (\"12\"); null makes it a\ntop-level issue. Never one of its own sub-issues, never more than 5 levels deep.") + R"(,
      "projectId": )" + texted("The project it belongs to from now on (an id from list_projects); null for none.") + R"(,
      "ideaIds": {"description": "All the ideas it carries out from now on (ids from list_ideas); `[]` unlinks them all.",
                  "type": ["array", "null"], "items": {"type": "string"}}
    },
    "additionalProperties": false,
    "$defs": {)" + status_words + "," + priority_words + "}}";
  EXPECT_TRUE(json::cases::same_schema(*json::root_schema<remote::issues::IssueChange>(), change));

  // Like texted, with a default of null added. The filter's text members state that default, and
  // those of NewIssue and IssueChange do not, so the two helpers cannot be swapped.
  auto defaulted = [](const char* description) {
    return std::string(R"({"description":)") + json::Json(description).dump() +
           R"(,"type":["string","null"],"default":null})";
  };
  // The two lists default to [] and do not admit null, as the reader test for statuses expects.
  // Their items refer to the same $defs entries that the issue records use for a single status or
  // priority.
  const std::string filter = std::string(R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema",
    "title": "IssueFilter",
    "description": "Which issues a page keeps: those that hold every one given.",
    "type": "object",
    "properties": {
      "statuses": {"description": "Only those of one of these statuses; any when empty. The open ones are backlog, todo,\nin-progress and in-review; the closed, done and canceled.",
                   "type": "array", "items": {"$ref": "#/$defs/plovern_core::issues::status::Status"}, "default": []},
      "priorities": {"description": "Only those of one of these priorities; any when empty.",
                     "type": "array", "items": {"$ref": "#/$defs/plovern_core::issues::priority::Priority"}, "default": []},
      "assignee": )") + defaulted("Only those of \"me\" (the member asking), of \"none\" (no one's), or of a member (a user id\nfrom list_org_members).") + R"(,
      "label": )" + defaulted("Only those with this label (an id from list_issue_labels).") + R"(,
      "parent": )" + defaulted("Only the sub-issues right under this issue (its id or its number), or \"none\" for the\ntop-level issues alone.") + R"(,
      "project": )" + defaulted("Only this project's issues (an id from list_projects), or \"none\" for those of no project.") + R"(,
      "search": )" + defaulted("Only those holding every one of these words in their title or description, whatever\ntheir case.") + R"(
    },
    "additionalProperties": false,
    "$defs": {)" + status_words + "," + priority_words + "}}";
  EXPECT_TRUE(json::cases::same_schema(*json::root_schema<remote::issues::IssueFilter>(), filter));
}

TEST(WorkItemSchemas, Projects) {
  // The description on startOn covers both days, so targetOn is the bare text_or_null. Priority is
  // shared with issues and keeps its issue path in $defs, whereas the status has the project's
  // own.
  const std::string new_project = std::string(R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema",
    "title": "NewProject",
    "description": "A project to add. In JSON: `{ \"name\": \"Hiring series\", \"summary\": \"Five posts on how we hire\",\n\"status\": \"planned\", \"leadId\": \"<user>\", \"startOn\": \"2026-11-02\", \"targetOn\": \"2026-12-18\" }`.",
    "type": "object",
    "properties": {
      "name": {"description": "One line, up to 80 characters, unique in the org whatever its case.", "type": "string"},
      "summary": )") + texted("One line on what it is for, up to 255 characters.") + R"(,
      "description": )" + texted("Its brief, in markdown, up to 20,000 characters.") + R"(,
      "status": )" + or_null("plovern_core::issues::project::ProjectStatus", "Where it stands; planned when not given.") + R"(,
      "priority": )" + or_null("plovern_core::issues::priority::Priority", "How urgent it is; none when not given.") + R"(,
      "leadId": )" + texted("The member who leads it (a user id from list_org_members).") + R"(,
      "startOn": )" + texted("When it starts and is meant to end, days (\"2026-11-02\"), the end never before the start.") + R"(,
      "targetOn": )" + text_or_null + R"(
    },
    "additionalProperties": false,
    "required": ["name"],
    "$defs": {)" + project_words + "," + priority_words + "}}";
  EXPECT_TRUE(json::cases::same_schema(*json::root_schema<remote::projects::NewProject>(), new_project));

  // Like the issue change, it requires nothing and does not list description among its properties,
  // though the reader takes one. For name, status and priority the schema allows null as well; the
  // written forms show that a null name means no change.
  const std::string change = std::string(R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema",
    "title": "ProjectChange",
    "description": "What changes of a project: each part given replaces what it had, each left out stays; `null`\ntakes off a summary, a description, a lead or a day.",
    "type": "object",
    "properties": {
      "name": )") + text_or_null + R"(,
      "summary": )" + text_or_null + R"(,
      "status": )" + or_null("plovern_core::issues::project::ProjectStatus") + R"(,
      "priority": )" + or_null("plovern_core::issues::priority::Priority") + R"(,
      "leadId": )" + texted("The member who leads it from now on; null for no one.") + R"(,
      "startOn": )" + text_or_null + R"(,
      "targetOn": )" + text_or_null + R"(
    },
    "additionalProperties": false,
    "$defs": {)" + project_words + "," + priority_words + "}}";
  EXPECT_TRUE(json::cases::same_schema(*json::root_schema<remote::projects::ProjectChange>(), change));
}

}  // namespace
}  // namespace plovern_lib
