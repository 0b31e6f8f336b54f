/*
 * Describes one record, Lead, as thirteen JSON fields. Four are required: `id`, `ownerId`,
 * `linkedinUrl` and `createdAt`. The optional ones read as empty when missing or null, and the
 * last three are `defaulted`, so an answer that lacks them still reads. The codec is compiled in
 * leads.cpp, and leads_test.cpp pins the field order, the error texts and the schema.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/describe.h"
#include "stages/stage.h"

namespace plovern_lib::models::leads {

// A LinkedIn profile the organisation monitors, as the server hands it over.
struct Lead {
  std::string id;
  std::string owner_id;
  std::string linkedin_url;  // canonical
  std::optional<std::string> name;
  std::optional<std::string> picture_url;
  std::optional<std::string> headline;
  std::optional<std::string> location;
  std::int64_t created_at = 0;
  // This and `archived_at` are times that double as flags: whether one is set is what counts, and
  // a set 0 is still set.
  std::optional<std::int64_t> removed_at;
  std::optional<std::int64_t> archived_at;
  // The ids come in no order, yet the defaulted comparison is by position: {"t1","t2"} and
  // {"t2","t1"} make two unequal leads.
  std::vector<std::string> tag_ids;
  std::vector<std::string> company_tag_ids;
  std::optional<plovern_core::stages::stage::Stage> stage;
  bool operator==(const Lead&) const = default;
};

}  // namespace plovern_lib::models::leads

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::models::leads::Lead> = [] {
  using T = plovern_lib::models::leads::Lead;
  // The order of the fields is part of the format: they are written in it, and the array form is
  // read by position, with `createdAt` eighth. A field put in the middle shifts all after it, so a
  // new one belongs at the end, `defaulted` if older answers lack it.
  return record<T>(
      "plovern_lib::models::leads::Lead", open, "", field("id", &T::id, required),
      field("ownerId", &T::owner_id, required,
            "The member who owns it, by their user id: whose review its activities go to and whose\n"
            "desktop writes its proposals. Its adder, or the member the org gives new leads to, until\n"
            "an admin gives it to another."),
      field("linkedinUrl", &T::linkedin_url, required, "Always canonical: see [`canonical_url`]."),
      field("name", &T::name, optional, "Null until the page they were added from, or a scrape, names them."),
      field("pictureUrl", &T::picture_url, optional,
            "Their profile picture on LinkedIn's servers, as the latest scrape (or the page they were\n"
            "added from) found it. The link expires after a few weeks, so it may already be dead."),
      field("headline", &T::headline, optional,
            "What they do, as the page they were added from showed it: \"SR HR at Tamrick\"."),
      field("location", &T::location, optional, "Where they are, as that page showed it: \"Cairo, Egypt\"."),
      field("createdAt", &T::created_at, required), field("removedAt", &T::removed_at, optional),
      field("archivedAt", &T::archived_at, optional,
            "When its owner archived it: off the list, out of runs and their review, listed under\n"
            "Archived until unarchived. `None` while on the list."),
      field("tagIds", &T::tag_ids, defaulted,
            "The org's lead tags it has (models/tagging), by id, in no order; none from an API\n"
            "that tags no leads yet."),
      field("companyTagIds", &T::company_tag_ids, defaulted,
            "The org's company tags on the companies it works at, by id, each once, in no order: a\n"
            "lead at Tamrick (Hiring, Customer) and Globex (Hiring) has Hiring and Customer. None from\n"
            "an API that gives leads no company tags yet."),
      field("stage", &T::stage, defaulted,
            "Its stage in the cycle from the first comment to a customer (docs/warm.md), as the API\n"
            "decided it; `None` until first decided, and from an API that gives leads no stage yet."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::leads::Lead);
}  // namespace plovern_core::json
