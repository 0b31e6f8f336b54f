// Every record of the people side and of the work items: written, read back
// from text and from a parsed value, equal; a default value written back
// shows every key, unset optional ones as null.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <type_traits>

#include "annotations/annotation.h"
#include "assets/asset.h"
#include "channels/owner.h"
#include "diffs/diff.h"
#include "github/repository.h"
#include "ideas/ideas.h"
#include "insights/answer.h"
#include "issues/comment.h"
#include "issues/issue.h"
#include "json/record.h"
#include "json/sample.h"
#include "layers/layer.h"
#include "media/media.h"
#include "messages/attachment.h"
#include "messages/role.h"
#include "metrics/metrics.h"
#include "publications/publications.h"
#include "publora/connection.h"
#include "pulls/pulls.h"
#include "refs/ref.h"
#include "skills/skill.h"
#include "visits/member.h"

namespace plovern_core {
namespace {

// Tells optional members apart at compile time, so that the key walk below asks for null only
// where a member can be unset.
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

// Every key the description declares, flattened records' keys in place;
// optional members must be written as null in a default value.
template <class T>
void expect_every_key(const json::Json& written, const T& value, std::set<std::string>& keys) {
  // Unpacks the field descriptions and runs the inner lambda once for each, in order. ASSERT_TRUE
  // returns only from that lambda, so a missing key ends the check of its own field and the walk
  // goes on to the next.
  std::apply(
      [&](const auto&... f) {
        (
            [&] {
              using F = std::remove_cvref_t<decltype(f)>;
              using M = typename F::member_type;
              if constexpr (json::is_flattened<F>) {
                // A flattened record has no object of its own, so the walk goes down into the
                // member but keeps looking in the same written object and adds to the same set.
                expect_every_key(written, value.*(f.member), keys);
              } else {
                const std::string key(f.key);
                // Recorded before the check, so that a declared key counts towards the total even
                // when the output lacks it.
                keys.insert(key);
                ASSERT_TRUE(written.contains(key)) << key;
                if constexpr (is_optional<M>::value) {
                  // Other members need only be present, as their default may be zero, an empty
                  // list or a nested object.
                  EXPECT_TRUE(written[key].is_null()) << key;
                }
              }
            }(),
            ...);
      },
      json::description<T>.fields);
}

// An empty fixture that carries the type. A record gets the three tests below by being added to
// Records.
template <class T>
class RecordRoundTrip : public ::testing::Test {};

using Records = ::testing::Types<
    visits::SourceCounts, visits::VisitCountsOfKind, visits::DayProfileCounts, visits::PartCounts,
    visits::EngagementCounts, visits::ProfileCounts, visits::VisitLimits, visits::VisitLevels, visits::MemberVisits,
    publora::Connection, metrics::Metrics, metrics::PostMetrics, messages::Compacted, messages::AttachmentRef,
    messages::IdeaSnapshot, messages::PublicationSnapshot, messages::Snapshot, insights::weeks::Week,
    insights::times::Slot, insights::times::BestTime, insights::works::Group, insights::works::WhatWorks,
    insights::top::Ranked, insights::top::Top, insights::Insights, github::Repository, layers::Layer, layers::Layers,
    diffs::Placed, diffs::Group, diffs::File, diffs::Diff, diffs::Viewed, diffs::Snapshot, diffs::PullFiles,
    diffs::Content, diffs::Diffs, annotations::Reply, annotations::Annotation, annotations::Annotations,
    issues::IssueLabel, issues::IssueComment, issues::IssueCommentPage, issues::Progress, issues::Project,
    issues::ProjectBrief, issues::ProjectPage, issues::Brief, issues::IdeaLink, issues::LinkedIssue, issues::Issue,
    issues::IssuePage, ideas::ContentTag, ideas::Idea, ideas::IdeaComment, ideas::IdeaGroup, ideas::IdeaPage, ideas::IdeaCommentPage, publications::Medium,
    publications::ChannelPost, publications::Listed, refs::RefFile, refs::Author, refs::Counts, refs::Posted,
    refs::Ref, assets::Asset, media::Image, media::Card, media::Media, skills::Skill, skills::Skills, pulls::Author,
    pulls::Pull, pulls::Linked, pulls::Links, pulls::Pulls>;
TYPED_TEST_SUITE(RecordRoundTrip, Records);

TYPED_TEST(RecordRoundTrip, FilledValueComesBackEqual) {
  // The filled value takes two ways back, through text and through a parsed Json, so a fault in
  // one reader shows up apart from the other.
  const TypeParam value = json::sample::of<TypeParam>();
  const auto from_text = json::from_text<TypeParam>(json::to_text(value));
  ASSERT_TRUE(from_text) << from_text.error() << "\n" << json::to_text(value);
  EXPECT_EQ(*from_text, value) << json::to_text(value);
  const auto from_value = json::from_value<TypeParam>(json::to_json(value));
  ASSERT_TRUE(from_value) << from_value.error();
  EXPECT_EQ(*from_value, value);
  // Guards the comparisons above: a sample equal to the default would come back equal even if the
  // reader dropped its fields.
  EXPECT_NE(value, TypeParam{}) << "the sample should set every field";
}

TYPED_TEST(RecordRoundTrip, DefaultValueShowsEveryKeyUnsetOnesNull) {
  const TypeParam value{};
  const json::Json written = json::to_json(value);
  std::set<std::string> keys;
  expect_every_key(written, value, keys);
  // The walk has shown that the declared keys are present, so equal counts also rule out extra
  // ones. For refs::Counts that means three keys and a size of three.
  EXPECT_EQ(written.size(), keys.size()) << written.dump();
  // Reads the nulls back as well: a null for an optional field must give the unset value again,
  // not an error.
  const auto back = json::from_value<TypeParam>(written);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, value);
}

TYPED_TEST(RecordRoundTrip, SchemaBuilds) {
  const auto schema = json::output_schema<TypeParam>();
  ASSERT_TRUE(schema->is_object());
  EXPECT_FALSE(schema->contains("title"));
  // Compares addresses, not contents: a second call must hand out the same schema object instead
  // of building another.
  EXPECT_EQ(schema.get(), json::output_schema<TypeParam>().get());
}

template <class T>
class UnionRoundTrip : public ::testing::Test {};
using Unions = ::testing::Types<channels::Owner, messages::Attachment, refs::Media>;
TYPED_TEST_SUITE(UnionRoundTrip, Unions);

// Every variant of each union, filled, comes back as itself.
TYPED_TEST(UnionRoundTrip, EveryVariantComesBackEqual) {
  // The description of a union gives its variants and the name of its tag, so a new variant is
  // tested as soon as it is described there.
  constexpr const auto& d = json::description<TypeParam>;
  std::apply(
      [&](const auto&... v) {
        (
            [&] {
              using Var = std::remove_cvref_t<decltype(v)>;
              typename Var::alternative alt{};
              // A variant may carry no record, in which case there is nothing to fill and the
              // default alternative is used as it is.
              if constexpr (!std::is_void_v<typename Var::carried>) {
                using R = typename Var::carried;
                // The cast to a reference lets fill write into alt itself; a cast to R by value
                // would fill a copy and leave alt at its default.
                json::sample::fill(static_cast<R&>(alt));
              }
              // Made only after the filling, because the union takes its contents from alt at this
              // point.
              const TypeParam value(alt);
              const std::string text = json::to_text(value);
              const auto back = json::from_text<TypeParam>(text);
              // Leaves only this variant's lambda on failure, so the remaining variants are still
              // tried.
              ASSERT_TRUE(back) << back.error() << " " << text;
              EXPECT_EQ(*back, value) << text;
              // Looks at the first key in written order; for refs::Media it is kind, ahead of url
              // or title.
              EXPECT_EQ(json::to_json(value).begin().key(), d.tag) << "the tag comes first: " << text;
            }(),
            ...);
      },
      d.variants);
}

}  // namespace
}  // namespace plovern_core
