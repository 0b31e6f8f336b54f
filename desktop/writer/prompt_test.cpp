/*
 * Pins the wording of the writer's prompt by rendering sections from small hand-built activities
 * and comparing the result with stored text. The larger cases match a whole testdata file, most of
 * them after joining several sections, so a changed word, blank line or section order fails them.
 * The last test calls the small renderers directly, where a limit or a missing value is easier to
 * see than in a long golden text.
 */
#include "desktop/writer/prompt.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "testing/source_files.h"

namespace plovern_lib::prompt {
namespace {

namespace media = plovern_core::media;
using plovern_core::activities::Kind;

// Reads the file whole through its stream buffer, so line breaks and a final newline count in the
// comparison. A file that cannot be opened gives an empty string, which shows up as a text
// mismatch and not as a file error.
std::string golden(const std::string& name) {
  std::ifstream in(plovern_testing::desktop_source_file("writer/testdata/" + name));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

constexpr std::int64_t march_5 = 1'709'640'000'000;  // 2024-03-05T12:00:00Z

// Leaving out the time gives the shared March date; passing std::nullopt explicitly gives an
// undated activity.
Activity activity(Kind kind, std::optional<std::string> text, std::optional<std::int64_t> at = march_5) {
  Activity a;
  a.kind = kind;
  a.text = std::move(text);
  a.occurred_at = at;
  return a;
}

TEST(PromptSections, SystemPromptFixedSections) {
  EXPECT_EQ(join_sections({role_text(), your_answer_section(), language_section(), your_pick_section(),
                           notes_rule_section(), truth_section()}),
            golden("system_fixed.txt"));
}

TEST(PromptSections, QuestionForAPostWithNoStageAndNoOtherActivity) {
  auto post = activity(Kind::post, "We are hiring two engineers.");
  post.media.images = {{media::ImageKind::photo, "https://x/1", {}, {}},
                       {media::ImageKind::photo, "https://x/2", {}, {}}};
  post.media.card = media::Card{media::CardKind::job, "Engineer", {}, {}, {}};
  EXPECT_EQ(join_sections({lead_section("Dana Reed", "https://www.linkedin.com/in/dana-reed", std::nullopt),
                           lead_notes_section({}), past_proposals_section({}), recent_activity_section({}),
                           answer_post_section(post)}),
            golden("question_post.txt"));
}

TEST(PromptSections, QuestionForAReplyWithHistory) {
  auto comment = activity(Kind::comment, "I disagree with the second point.");
  comment.target = models::activities::Target{"https://x/p", "Three lessons from scaling.", "Sam", {}, {}};
  // Noon UTC on 2024-02-01, 33 days before the helper's default date.
  models::past::Past past{activity(Kind::post, "Our launch day.", 1'706'788'800'000), {}, {}};
  past.proposal.emplace();
  past.proposal->status = plovern_core::proposals::Status::written;
  past.proposal->suggestion = plovern_core::proposals::Suggestion{
      plovern_core::engagements::Reaction::celebrate, plovern_core::proposals::Action::comment, "news"};
  past.proposal->choices.resize(2);
  past.proposal->choices[1].text = "Congratulations on the launch!";
  // The second choice is the pick, so a renderer that took the first one would find empty text.
  past.proposal->choices[1].pick = true;
  past.engagements.resize(2);
  past.engagements[0].content =
      plovern_core::engagements::parts::React{plovern_core::engagements::Reaction::like};
  // The like gets an undo time, 2024-02-15 in UTC, while the comment below is given none, so one
  // past holds both cases.
  past.engagements[0].undone_at = 1'708'000'000'000;
  past.engagements[1].content = plovern_core::engagements::parts::Comment{"Well done."};
  auto reaction = activity(Kind::reaction, "ignored", 1'708'430'400'000);
  auto earlier = activity(Kind::comment, "Fair point.", std::nullopt);
  earlier.target = models::activities::Target{"https://x/q", {}, "Sam", {}, {}};
  EXPECT_EQ(join_sections({lead_section("Dana Reed", "https://www.linkedin.com/in/dana-reed",
                                        plovern_core::stages::stage::Stage::warm),
                           lead_notes_section({{"n1", "l1", "Never mention her old employer.", 1}}),
                           past_proposals_section({past}), recent_activity_section({reaction, earlier}),
                           answer_comment_section(comment)}),
            golden("question_reply.txt"));
}

TEST(PromptSections, RepostWithACardPicture) {
  auto repost = activity(Kind::post, "My own words", std::nullopt);
  repost.target = models::activities::Target{"https://x/p", {}, "Sam", {}, {}};
  repost.media.card = media::Card{media::CardKind::article, "Scaling", "blog.example", {}, "https://x/c.png"};
  EXPECT_EQ(answer_repost_section(repost).render(), golden("answer_repost.txt"));
}

TEST(PromptSections, SmallRenderers) {
  // The limit is inclusive: 300 characters pass unchanged, and the 301st is replaced by an
  // ellipsis that comes on top of the 300 kept.
  EXPECT_EQ(clip_text(std::string(300, 'a')), std::string(300, 'a'));
  EXPECT_EQ(clip_text(std::string(301, 'a')), fmt::format("{}…", std::string(300, 'a')));
  EXPECT_EQ(format_day(std::nullopt), "an unknown date");
  // A time too large for a calendar date shares the wording of a missing one, while zero below is
  // a real date and must not be taken for missing.
  EXPECT_EQ(format_day(INT64_MAX), "an unknown date");
  EXPECT_EQ(format_day(0), "1970-01-01");
  media::Media nine;
  for (int i = 0; i < 9; ++i) nine.images.push_back({media::ImageKind::photo, "u", {}, {}});
  // The count covers all nine photos, but the sentence must promise only the six that are
  // attached.
  EXPECT_EQ(describe_media(nine),
            "It shows 9 photos. The first 6 images are attached after this question: look at them.");
  media::Media one;
  one.images = {{media::ImageKind::video, "u", {}, {}}};
  EXPECT_EQ(describe_media(one),
            "It shows 1 video cover. It is attached as an image after this question: look at it.");
  models::past::Past failed{activity(Kind::post, "x"), models::proposals::proposal::Proposal{}, {}};
  failed.proposal->status = plovern_core::proposals::Status::failed;
  // Searches for a fragment because the body holds more text around it. The two lines belong
  // together: a failed proposal with no engagements has to read as nothing written and nothing
  // done.
  EXPECT_NE(past_proposals_section({failed}).body.find(
                "  Your proposal for it was never written.\n  Done: nothing, "
                "the user let it pass"),
            std::string::npos);
}

}  // namespace
}  // namespace plovern_lib::prompt
