/*
 * Supplies the wording an agent reads when it picks a strategy tool and fills in its arguments, as
 * compile-time string constants with no logic. The texts describe one cycle: read the published
 * strategy or its draft, change the draft by whole parts or single items, then publish or discard
 * it, with get_brief and check_text serving the writing itself. They name one another's tools and
 * argument kinds, so renaming a tool or a kind means changing it in each text that mentions it.
 * Limits and refusals appear here as prose; nothing in this header enforces them.
 */
#pragma once

// What the strategy tools tell an agent: each tool's description and the
// documentation of their argument and answer records, verbatim.

// clang-format off
namespace plovern_lib::mcp::strategy::texts {

// Sends writers on to get_brief because this answer is the org's half alone: the user's own
// strategy and the defaults for unset parts are merged in only there.
inline constexpr const char* get_org_strategy = R"(The org's strategy as published, the one source of everything written for the org and its members, above each member's own: its positioning, audiences, messages and the proof that lets each be said (the only facts about the org you may state), pillars (what it posts about, each with a share of posts), voice (traits as what it is and is not, with examples; tone on four scales from -2 to +2), style (languages, words to prefer and avoid, emoji, hashtags, links, mentions, lengths), examples of posts done right and wrong, goals, and channel notes. `version` is null until an admin first publishes it. To write, read get_brief instead: it merges this with the user's own for the task.)";

// Null covers two states, no draft ever started and a draft whose changes have come back to what
// is published. In both, an agent starts from get_org_strategy, as update_org_strategy_draft's
// text tells it.
inline constexpr const char* get_org_strategy_draft = R"(The org's strategy's one draft, as it stands: what the admins and you have changed and not yet published, shown in the Strategy page. Null when there is none. Read it before changing the org's strategy, and change what it holds: every change goes on this one draft (update_org_strategy_draft, set_org_strategy_item, remove_org_strategy_item), never a new one. Admins only.)";

// Whole-part replacement is the rule to keep clear here: sending `audiences` with one entry over a
// draft that holds three leaves one, which is why the text insists on reading the part first. The
// limits bind later, so pillars with shares of 40 and 30 can be saved in a draft but are refused
// at publishing until they add up to 100.
inline constexpr const char* update_org_strategy_draft = R"(Updates the org's strategy's one draft with whole parts, without publishing: each part given (positioning, audiences, messaging, pillars, voice, style, examples, goals, channels, designSystem) replaces that part whole in the draft, each left out stays. For one item (the category, an audience, a goal) use set_org_strategy_item instead. Give a part whole, read from get_org_strategy_draft (else get_org_strategy when there is no draft yet), with your change made in it. The draft starts from what is published when there is none. Only the org's admins may; only when the user asks for it in this chat. A draft is not held to the strategy's limits: publishing is (at most 5 pillars, their shares adding up to 100 once all are given, …). Returns the draft as saved; null when it now matches what is published.)";

// With three goals in the draft, `at` 2 replaces the last, no `at` adds a fourth and `at` 5 is
// refused. Audiences and pillars also match by id, so adding one whose id is already there changes
// that entry and the list keeps its length.
inline constexpr const char* set_org_strategy_item = R"(Sets one item in the org's strategy's one draft, without publishing, the rest as it was: the positioning's one-liner or category, or the value proposition ("one-liner", "category", "value-proposition": a text, empty to clear); or one alternative, differentiator, audience, message (with its proof), pillar, example, goal or channel note ("alternative", "differentiator", "audience", "message", "pillar", "example", "goal", "channel": the item whole, as get_org_strategy_draft shows it). A list's item replaces the one at `at` (its place in the draft's list, from 0), or is added at the end without one; an audience or pillar whose id is in the draft replaces that one. Only the org's admins may; only when the user asks. Refused, with why, for an `at` past the list's end. Returns the draft as saved.)";

// Places count from 0 in the draft as it stands now, so a removal moves later items down: after
// taking out 0 from a list of three, the old 1 is the new 0. Several removals therefore go from
// the highest place down, or the draft is read again in between. List names are plural here, where
// set_org_strategy_item takes singular kinds.
inline constexpr const char* remove_org_strategy_item = R"(Removes one item from a list of the org's strategy's one draft, without publishing: the item at `at` (its place, from 0, as get_org_strategy_draft lists it) in alternatives, differentiators, audiences, messages, pillars, examples, goals or channels. Only the org's admins may; only when the user asks. Refused, with why, for an `at` past the list's end. Returns the draft as saved.)";

inline constexpr const char* discard_org_strategy_draft = R"(Drops the org's strategy's draft, every change in it unpublished, back to what is published: as Discard does in the Strategy page. Only when the user asks for it in this chat; only the org's admins may. Returns the draft now: null.)";

// Publishing drops the draft, so the next change starts a fresh one from the version just
// published. A refusal for limits leaves the agent a draft to mend, hence the two tools named for
// fixing it.
inline constexpr const char* publish_org_strategy = R"(Publishes the org's strategy's draft as its next version, the one every writer follows, and drops the draft. Its own step: only when the user explicitly asks to publish it in this chat, never as part of changing it. Only the org's admins may. Refused, with why, when nothing is drafted, or past the strategy's limits (fix the draft with set_org_strategy_item or update_org_strategy_draft, then publish). Returns the strategy as published, its new version.)";

// Restoring has no tool of its own: an older version's parts go through the draft and the usual
// publish step, and so come out as a new version with a new number.
inline constexpr const char* get_org_strategy_versions = R"(A page of the org's strategy's published versions, the latest first, each whole with who published it and when: what changed, and what to restore (put an older version's parts in the draft with update_org_strategy_draft, then publish when the user asks). Page with `cursor` set to the previous page's `next` (null after the last).)";

// Numbers are not closed up: with versions 1, 2 and 3 where 3 is current, deleting 2 leaves 1 and
// 3. Deleting 3 is refused until another version has been published over it.
inline constexpr const char* delete_org_strategy_version = R"(Deletes an older version of the org's strategy, for good, as its History does: the others keep their numbers. Never the current one, the strategy itself (refused, with why: publish another first). Only when the user asks for it in this chat; only the org's admins may. `versionId` is its `version.id` from get_org_strategy_versions.)";

// Reading is open across members, while the draft, publish and delete texts below speak only of
// the user's own strategy.
inline constexpr const char* get_member_strategy = R"(A member's own strategy as published, on top of the org's: their role, expertise, the facts about them that may be stated, why they post, the org's pillars they speak to and their own, their voice and style, their examples, and their instructions. The user's own when no `memberId` is given; every member may read every member's.)";

inline constexpr const char* get_member_strategy_draft = R"(The user's own strategy's one draft, as it stands: what they and you have changed and not yet published, shown in the Strategy page under their name. Null when there is none. Read it before changing their strategy, and change what it holds: every change goes on this one draft (update_member_strategy_draft, set_member_strategy_item, remove_member_strategy_item), never a new one.)";

// Takes its replace-or-keep rule from update_org_strategy_draft, so the two texts must change
// together. The part is spelled `orgPillars` here, while the item tools say "org-pillar" and
// "org-pillars".
inline constexpr const char* update_member_strategy_draft = R"(Updates the user's own strategy's one draft with whole parts, without publishing, as update_org_strategy_draft does the org's: each part given (role, expertise, facts, goals, orgPillars, pillars, voice, style, examples, instructions) replaces that part whole in the draft, each left out stays; an empty role or instructions clears it. For one item (their role, a fact, an org pillar they speak to) use set_member_strategy_item instead. Give a part whole, read from get_member_strategy_draft (else get_member_strategy when there is no draft yet), with your change made in it. Only when the user asks for it in this chat. What the org's strategy sets stays the org's: a style setting the org made holds over theirs, and words the org avoids stay avoided. Returns the draft as saved; null when it now matches what is published.)";

// Matching differs by kind: adding the goal "hiring" twice leaves one, and an org pillar or pillar
// is matched by its id. Facts and examples are not among the matched kinds, so without `at` each
// one goes on the end.
inline constexpr const char* set_member_strategy_item = R"(Sets one item in the user's own strategy's one draft, without publishing, the rest as it was: their role or instructions ("role", "instructions": a text, empty to clear); or one area of expertise ("expertise": a text), fact ("fact": { text, source }), goal ("goal": "thought-leadership", "hiring", "sales" or "community"), org pillar they speak to ("org-pillar": { id, share }), pillar of their own ("pillar") or example ("example"), whole, as get_member_strategy_draft shows it. A list's item replaces the one at `at` (its place in the draft's list, from 0), or is added at the end without one; one already there (an org pillar or pillar by its id, a goal or area of expertise by itself) is replaced instead of added twice. Only when the user asks. Refused, with why, for an `at` past the list's end. Returns the draft as saved.)";

// The role and instructions are missing from these lists because they are single texts: they are
// cleared by setting them empty with set_member_strategy_item, not removed by place.
inline constexpr const char* remove_member_strategy_item = R"(Removes one item from a list of the user's own strategy's one draft, without publishing: the item at `at` (its place, from 0, as get_member_strategy_draft lists it) in expertise, facts, goals, org-pillars, pillars or examples. Only when the user asks. Refused, with why, for an `at` past the list's end. Returns the draft as saved.)";

inline constexpr const char* discard_member_strategy_draft = R"(Drops the user's own strategy's draft, every change in it unpublished, back to what is published: as Discard does in the Strategy page. Only when the user asks for it in this chat. Returns the draft now: null.)";

inline constexpr const char* publish_member_strategy = R"(Publishes the user's own strategy's draft as its next version, the one written for them follows, and drops the draft. Its own step: only when the user explicitly asks to publish it in this chat, never as part of changing it. Refused, with why, when nothing is drafted, or past the strategy's limits (fix the draft with set_member_strategy_item or update_member_strategy_draft, then publish). Returns the strategy as published, its new version.)";

// Relies on get_org_strategy_versions for how paging works, so the explanation of `cursor` and
// `next` has to stay in that text.
inline constexpr const char* get_member_strategy_versions = R"(A page of the user's own strategy's published versions, the latest first, as get_org_strategy_versions gives the org's.)";

inline constexpr const char* delete_member_strategy_version = R"(Deletes an older version of the user's own strategy, for good, as delete_org_strategy_version does the org's: never the current one. Only when the user asks for it in this chat. `versionId` is its `version.id` from get_member_strategy_versions.)";

// The merge has three rules. If the org avoids one word and the user another, the brief avoids
// both; if both set the emoji rule, the org's holds; and the voice depends on the task, the user's
// for a "reply" but the org's for an "org-post".
inline constexpr const char* get_brief = R"(What to follow when writing for the org or the user, for one task: the org's strategy and the user's own, as published, merged, the org's above (lists add up; a setting both made is the org's; the voice is the user's on their posts and comments, the org's on its own channels), cut to the task, with the defaults for what neither set. Read it before writing any post, comment or reply, and follow it: its facts (`messaging`'s proof, `author.facts`) are the only ones you may state; its `examples` show what to aim for and what to avoid. Then check what you wrote with check_text.)";

// Findings cover only what can be counted or matched, so an empty answer does not mean the tone is
// right. The text says so to keep the agent judging that part against get_brief.
inline constexpr const char* check_text = R"(Checks a text against its task's brief, for what a program can tell: words the strategy avoids, terms it replaces, length, hashtags, emoji, links and @-mentions, each finding saying what and where (in characters). Fix every finding before calling a text done; what needs judgement (the traits, the tone) is yours to check against get_brief.)";

// The records' documentation.
inline constexpr const char* drafted = "A strategy's one draft, as a tool that reads or changes it answers it.";
// Discarding a draft leads to the first case; an update that undoes the last remaining change
// leads to the second.
inline constexpr const char* drafted_draft = "The draft as it stands; `None` when nothing is drafted, or when it now matches what is\npublished, so that there is nothing to publish.";
inline constexpr const char* deleted_version = "What deleting a version answers: the version deleted.";
inline constexpr const char* deleted = "The id of the version deleted, as given.";
inline constexpr const char* checked = "What check_text finds; none when the text follows its brief in all a program can tell.";
inline constexpr const char* findings = "What the text misses, in the order found; none when it follows its brief in all a program\ncan tell.";
// An ordinary literal, unlike the raw ones above, because its \n must become a real line break; in
// a raw string the backslash and the letter would both reach the reader. Inner quotes need
// escaping for the same reason.
inline constexpr const char* brief_task = "What is written: \"org-post\", a post on one of the org's channels, written as \"we\";\n\"member-post\", a post on the user's own channel, written as \"I\"; \"comment\", a comment on a\nlead's post; \"reply\", a reply to a lead's comment.";
inline constexpr const char* check_text_text = "The text as written, whole.";
// Lists the same four words as brief_task, since a text is checked against the brief for its own
// task; a new task has to be added to both.
inline constexpr const char* check_text_task = R"(What it is: "org-post", "member-post", "comment" or "reply".)";
inline constexpr const char* cursor = "The previous page's `next`, for the page after it.";
// At the default of 10, a history of 25 versions takes three pages of 10, 10 and 5, and the last
// page's `next` is null.
inline constexpr const char* limit = "How many versions, 1 to 50; 10 when not given.";
inline constexpr const char* version_id = "The version's id, its `version.id` as the versions list it.";
inline constexpr const char* member_id = "The member's user id, from the org's members; none for the user's own.";
// The shape of `value` follows `kind`: a bare string for the one-liner, category and value
// proposition, a whole entry for the list kinds. One example of each is given.
inline constexpr const char* org_item = "The item, by its kind, with its value: a text, as\n`{ \"kind\": \"category\", \"value\": \"AI hiring agent\" }`, or an entry whole, as\n`{ \"kind\": \"goal\", \"value\": { \"what\": \"demo requests\", \"measure\": \"40 a quarter\" } }`.";
inline constexpr const char* member_item = "The item, by its kind, with its value: a text, as\n`{ \"kind\": \"role\", \"value\": \"Head of Payroll Compliance\" }`, or an entry whole, as\n`{ \"kind\": \"org-pillar\", \"value\": { \"id\": \"fear\", \"share\": 50 } }`.";
inline constexpr const char* org_at = "For a list's item, its place in the draft's list, from 0, to replace the one there;\nnone to add it at the end (an audience or pillar whose id is there replaces that one).\nNot for a text.";
// Wider than org_at: goals and areas of expertise have no id, so they are matched by their own
// value.
inline constexpr const char* member_at = "For a list's item, its place in the draft's list, from 0, to replace the one there;\nnone to add it at the end (one already there, by its id or itself, is replaced instead).\nNot for a text.";
inline constexpr const char* org_list = "The list to remove the item from.";
// Reads the same as org_list, but the lists behind it differ: expertise, facts and org-pillars
// exist only for a member.
inline constexpr const char* member_list = "The list to remove the item from.";
// Unlike org_at and member_at, there is no meaning for leaving it out: a removal has to name its
// place.
inline constexpr const char* remove_at = "The item's place in the draft's list, from 0.";

}  // namespace plovern_lib::mcp::strategy::texts
// clang-format on
