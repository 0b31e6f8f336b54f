/*
 * Turns one JSON dataset item into a ScrapedActivity or a reason to skip it. read_dataset_item
 * picks a reader by source; the reader opens the record through Members, and small readers such as
 * text_of and author_of turn its members into Read values. One failed Read makes the whole record
 * unreadable, except in the engagement, where a failure only leaves the counts out. Each reader
 * also hands back a reference time beside the activity, which read_dataset_item compares with the
 * cut-off before it attaches the raw text.
 */
#include "desktop/apify/items.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <limits>

#include "linkedin/address.h"
#include "unicode/unicode.h"
#include "url/url.h"

namespace plovern_lib::apify {

namespace {

using models::activities::ReactionCount;
using models::activities::Target;
using plovern_core::engagements::Reaction;

// A record's members by name (an object: unknown keys ignored) or by
// position (an array of exactly its members, or one fewer where the last
// may be left out). A null member reads as absent.
class Members {
 public:
  // Checks only the outer shape, so an object passes even when members are missing; the readers
  // find that out later. last_optional matters for arrays alone: with four names, three or four
  // elements pass. The result points into value, which must outlive it, and names must fit the
  // eight slots because the copy is unchecked.
  static std::optional<Members> of(const Json& value, std::initializer_list<const char*> names,
                                   bool last_optional = false) {
    Members m;
    m.value_ = &value;
    std::ranges::copy(names, m.names_.begin());
    if (value.is_object()) return m;
    if (value.is_array()) {
      const std::size_t n = names.size();
      if (value.size() == n || (last_optional && value.size() + 1 == n)) return m;
    }
    return std::nullopt;
  }
  // The member, or null when absent or null.
  const Json* get(std::size_t index) const {
    const Json* found = raw(index);
    return found && !found->is_null() ? found : nullptr;
  }
  // The member as written (null kept), or null when absent.
  const Json* raw(std::size_t index) const {
    if (value_->is_object()) {
      auto it = value_->find(names_[index]);
      return it == value_->end() ? nullptr : &*it;
    }
    return index < value_->size() ? &(*value_)[index] : nullptr;
  }

 private:
  const Json* value_ = nullptr;
  // The names are literals; the longest record has seven members.
  std::array<const char*, 8> names_{};
};

// A member's reading: ok false fails the record; an absent optional is ok.
template <class T>
struct Read {
  // For a required member, ok also means value is set, so callers test ok first and then
  // dereference value without a second check.
  bool ok = true;
  std::optional<T> value;
};

Read<std::string> text_of(const Json* v, bool required = false) {
  if (!v) return {!required, {}};
  if (!v->is_string()) return {false, {}};
  return {true, v->get<std::string>()};
}

Read<std::int64_t> int64_of(const Json* v, bool required = false) {
  if (!v) return {!required, {}};
  // Unsigned numbers are taken first because the integer test below accepts them too. Above
  // 9223372036854775807 the cast would turn negative: 18446744073709551615 would read as -1.
  if (v->is_number_unsigned()) {
    const auto u = v->get<std::uint64_t>();
    if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return {false, {}};
    return {true, std::int64_t(u)};
  }
  if (!v->is_number_integer()) return {false, {}};
  return {true, v->get<std::int64_t>()};
}

Read<std::uint32_t> count_of(const Json* v) {
  auto n = int64_of(v, true);
  // The order matters: value may be dereferenced only once ok is known. 4294967295 passes and
  // 4294967296 fails, so the narrowing below cannot wrap.
  if (!n.ok || *n.value < 0 || *n.value > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
    return {false, {}};
  return {true, std::uint32_t(*n.value)};
}

// An absent picture is fine, but one without a text url fails, and that failure spreads to the
// whole item.
Read<std::string> picture_of(const Json* v) {
  if (!v) return {};
  auto m = Members::of(*v, {"url"});
  if (!m) return {false, {}};
  return text_of(m->get(0), true);
}

struct Author {
  std::optional<std::string> name, linkedin_url, avatar, picture, info, position;
};

Read<Author> author_of(const Json* v) {
  if (!v) return {};
  auto m = Members::of(*v, {"name", "linkedinUrl", "avatar", "picture", "info", "position"});
  if (!m) return {false, {}};
  auto name = text_of(m->get(0));
  auto url = text_of(m->get(1));
  auto avatar = picture_of(m->get(2));
  auto picture = picture_of(m->get(3));
  auto info = text_of(m->get(4));
  auto position = text_of(m->get(5));
  if (!name.ok || !url.ok || !avatar.ok || !picture.ok || !info.ok || !position.ok) return {false, {}};
  return {true, Author{name.value, url.value, avatar.value, picture.value, info.value, position.value}};
}

Read<std::int64_t> posted_at_of(const Json* v) {
  if (!v) return {};
  auto m = Members::of(*v, {"timestamp"});
  if (!m) return {false, {}};
  return int64_of(m->get(0), true);
}

struct PostRef {
  std::string linkedin_url;
  std::optional<std::string> content;
  std::optional<Author> author;
  std::optional<std::int64_t> posted_at;
};

Read<PostRef> post_ref_of(const Json* v) {
  // Unlike an author or a time, a missing post is a failure: comments and reactions cannot be read
  // without it.
  if (!v) return {false, {}};
  auto m = Members::of(*v, {"linkedinUrl", "content", "author", "postedAt"});
  if (!m) return {false, {}};
  auto url = text_of(m->get(0), true);
  auto content = text_of(m->get(1));
  auto author = author_of(m->get(2));
  auto posted = posted_at_of(m->get(3));
  if (!url.ok || !content.ok || !author.ok || !posted.ok) return {false, {}};
  return {true, PostRef{*url.value, content.value, author.value, posted.value}};
}

std::optional<std::string> picture_url(const Author& a) {
  return a.avatar ? a.avatar : a.picture;
}

std::optional<std::string> headline(const Author& a) {
  // The choice goes by presence, not content: an info of only spaces still wins over position, and
  // the headline is then none.
  const auto& chosen = a.info ? a.info : a.position;
  if (!chosen) return std::nullopt;
  auto trimmed = plovern_core::unicode::trim(*chosen);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

bool is_lead(const std::optional<Author>& a, std::string_view lead_url) {
  if (!a || !a->linkedin_url) return false;
  // Only the author's address is made canonical here, so lead_url must arrive canonical already.
  auto canonical = plovern_core::linkedin::canonical_profile_url(*a->linkedin_url);
  return canonical && *canonical == lead_url;
}

// A profile address without its query and fragment; none when it is not an
// absolute address.
std::optional<std::string> clean_author_url(const std::optional<std::string>& url) {
  if (!url) return std::nullopt;
  auto parsed = plovern_core::url::parse(*url);
  if (!parsed) return std::nullopt;
  parsed->query.reset();
  parsed->fragment.reset();
  return parsed->href();
}

Target post_target(std::string url, std::optional<std::string> content, const std::optional<Author>& author) {
  Target t;
  t.url = std::move(url);
  t.text = std::move(content);
  if (author) {
    t.author = author->name;
    t.author_picture = picture_url(*author);
    t.author_url = clean_author_url(author->linkedin_url);
  }
  return t;
}

// Names match exactly, including case, so "Like" finds nothing and the caller drops that entry.
std::optional<Reaction> reaction_named(std::string_view type) {
  static constexpr std::pair<std::string_view, Reaction> names[] = {
      {"LIKE", Reaction::like},    {"PRAISE", Reaction::celebrate},    {"APPRECIATION", Reaction::support},
      {"EMPATHY", Reaction::love}, {"INTEREST", Reaction::insightful}, {"ENTERTAINMENT", Reaction::funny},
  };
  for (const auto& [name, reaction] : names)
    if (name == type) return reaction;
  return std::nullopt;
}

// The item's `engagement` as Counts; any failure leaves it absent.
std::optional<ScrapedEngagement> engagement_of(const Json& item) {
  // The lookup by name needs an object; a post given as an array still reads, but with no
  // engagement.
  if (!item.is_object()) return std::nullopt;
  auto found = item.find("engagement");
  if (found == item.end()) return std::nullopt;
  auto m = Members::of(*found, {"likes", "comments", "shares", "reactions"}, true);
  if (!m) return std::nullopt;
  auto likes = count_of(m->get(0));
  auto comments = count_of(m->get(1));
  auto shares = count_of(m->get(2));
  if (!likes.ok || !comments.ok || !shares.ok) return std::nullopt;
  ScrapedEngagement out{*likes.value, *comments.value, *shares.value, {}};
  // Uses raw and not get, to tell a null list from an absent one: null is not an array and voids
  // the engagement, while an absent list leaves kinds empty.
  const Json* reactions = m->raw(3);
  if (reactions) {
    if (!reactions->is_array()) return std::nullopt;
    for (const auto& entry : *reactions) {
      auto kc = Members::of(entry, {"type", "count"});
      if (!kc) return std::nullopt;
      auto type = text_of(kc->get(0), true);
      auto count = count_of(kc->get(1));
      if (!type.ok || !count.ok) return std::nullopt;
      auto reaction = reaction_named(*type.value);
      // An unknown name or a zero count drops just this entry, whereas a malformed entry has
      // already voided the whole engagement. Repeated kinds are not merged.
      if (reaction && *count.value > 0) out.kinds.push_back(ReactionCount{*reaction, *count.value});
    }
  }
  // Stable, so kinds with equal counts stay in the item's order.
  std::ranges::stable_sort(out.kinds, [](const auto& a, const auto& b) { return a.count > b.count; });
  return out;
}

void take_lead_from(ScrapedActivity& a, const std::optional<Author>& author, bool with_name = true) {
  if (!author) return;
  if (with_name) a.lead_name = author->name;
  a.lead_picture_url = picture_url(*author);
  a.lead_headline = headline(*author);
}

// The activity and its reference time, or none when unreadable.
std::optional<std::pair<ScrapedActivity, std::optional<std::int64_t>>> read_post(const Json& item,
                                                                                 std::string_view lead_url) {
  auto m = Members::of(item, {"id", "linkedinUrl", "content", "author", "postedAt", "repostedBy", "header"});
  if (!m) return std::nullopt;
  auto id = text_of(m->get(0), true);
  auto url = text_of(m->get(1), true);
  auto content = text_of(m->get(2));
  auto author = author_of(m->get(3));
  auto posted = posted_at_of(m->get(4));
  auto reposted_by = author_of(m->get(5));
  Read<std::string> header_image;
  // An absent or null header is fine, but one of another shape, such as 7, makes the post
  // unreadable even when it is no repost and the image would go unused.
  if (const Json* header = m->get(6)) {
    auto h = Members::of(*header, {"image"});
    if (!h) return std::nullopt;
    header_image = picture_of(h->get(0));
  }
  if (!id.ok || !url.ok || !content.ok || !author.ok || !posted.ok || !reposted_by.ok || !header_image.ok)
    return std::nullopt;
  ScrapedActivity a;
  a.kind = plovern_core::activities::Kind::post;
  a.external_id = *id.value;
  a.occurred_at = posted.value;
  a.engagement = engagement_of(item);
  if (!reposted_by.value) {
    a.url = *url.value;
    a.text = content.value;
    if (is_lead(author.value, lead_url)) take_lead_from(a, author.value);
  } else {
    // On a repost the item's linkedinUrl and content go to the target, so the repost's own address
    // is built from its id and its text stays empty.
    a.url = activity_web_url(a.external_id);
    a.target = post_target(*url.value, content.value, author.value);
    if (is_lead(reposted_by.value, lead_url)) {
      a.lead_name = reposted_by.value->name;
      a.lead_headline = headline(*reposted_by.value);
      // The picture comes from the header image; repostedBy's own pictures are not used.
      a.lead_picture_url = header_image.value;
    }
  }
  return std::pair{std::move(a), posted.value};
}

std::optional<std::pair<ScrapedActivity, std::optional<std::int64_t>>> read_comment(const Json& item) {
  auto m = Members::of(item, {"id", "linkedinUrl", "commentary", "createdAtTimestamp", "actor", "post"});
  if (!m) return std::nullopt;
  auto id = text_of(m->get(0), true);
  auto url = text_of(m->get(1), true);
  auto commentary = text_of(m->get(2));
  auto created = int64_of(m->get(3));
  auto actor = author_of(m->get(4));
  auto post = post_ref_of(m->get(5));
  if (!id.ok || !url.ok || !commentary.ok || !created.ok || !actor.ok || !post.ok) return std::nullopt;
  ScrapedActivity a;
  a.kind = plovern_core::activities::Kind::comment;
  a.external_id = *id.value;
  a.url = *url.value;
  a.text = commentary.value;
  a.occurred_at = created.value;
  a.target = post_target(post.value->linkedin_url, post.value->content, post.value->author);
  // The actor is taken as the lead without comparing addresses, unlike a post's author.
  take_lead_from(a, actor.value);
  return std::pair{std::move(a), created.value};
}

std::optional<std::pair<ScrapedActivity, std::optional<std::int64_t>>> read_reaction(const Json& item) {
  auto m = Members::of(item, {"id", "actor", "post"});
  if (!m) return std::nullopt;
  auto id = text_of(m->get(0), true);
  auto actor = author_of(m->get(1));
  auto post = post_ref_of(m->get(2));
  if (!id.ok || !actor.ok || !post.ok) return std::nullopt;
  ScrapedActivity a;
  a.kind = plovern_core::activities::Kind::reaction;
  a.external_id = *id.value;
  // The record is read without an address of its own, so the reaction borrows the post's.
  a.url = post.value->linkedin_url;
  a.target = post_target(post.value->linkedin_url, post.value->content, post.value->author);
  take_lead_from(a, actor.value, false);
  // occurred_at stays empty, as the only time read is the post's. That time still serves the
  // cut-off, so a reaction to a post older than since is skipped.
  return std::pair{std::move(a), post.value->posted_at};
}

}  // namespace

std::string activity_web_url(std::string_view activity_id) {
  std::string url = "https://";
  url += plovern_core::linkedin::canonical_host;
  url += "/feed/update/urn:li:activity:";
  url += activity_id;
  return url;
}

ItemRead read_dataset_item(Source source, const Json& item, std::string_view lead_url, std::int64_t since) {
  // This runs before the full reading, so on_own_post wins over too_old and over a failure
  // elsewhere in the comment. A null post fails post_ref_of and falls through to read_comment,
  // which makes the item unreadable.
  if (source == Source::comments && item.is_object()) {
    auto found = item.find("post");
    auto post = post_ref_of(found == item.end() ? nullptr : &*found);
    if (post.ok && post.value && is_lead(post.value->author, lead_url)) return ItemSkip::on_own_post;
  }
  // The replace handler substitutes invalid UTF-8; the default one would throw.
  std::string raw = item.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::optional<std::pair<ScrapedActivity, std::optional<std::int64_t>>> read;
  switch (source) {
    case Source::posts:
      read = read_post(item, lead_url);
      break;
    case Source::comments:
      read = read_comment(item);
      break;
    case Source::reactions:
      read = read_reaction(item);
      break;
  }
  if (!read) return ItemSkip::unreadable;
  // An item without a time is kept whatever the cut-off. With since 100, a time of 99 is dropped
  // and 100 stays.
  if (read->second && *read->second < since) return ItemSkip::too_old;
  read->first.raw = std::move(raw);
  return std::move(read->first);
}

}  // namespace plovern_lib::apify
