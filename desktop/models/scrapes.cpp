/*
 * Reads and writes scrapes through the codecs compiled here from the descriptions in scrapes.h; a
 * failed read comes back as the result's error.
 */
#include "desktop/models/scrapes.h"

#include "desktop/result.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::models::scrapes::Scrape);
PLOVERN_JSON_CODEC(plovern_lib::models::scrapes::ScrapePage);
}  // namespace plovern_core::json

namespace plovern_lib::models::scrapes {

namespace json = plovern_core::json;

Result<Scrape> read_scrape(std::string_view text) {
  return json::from_text<Scrape>(text);
}

Result<ScrapePage> read_scrape_page(std::string_view text) {
  return json::from_text<ScrapePage>(text);
}

Result<Status> read_scrape_status(std::string_view text) {
  // The bare word is wrapped as a JSON string so that the enumeration's own codec can match it;
  // parsed as JSON text it would lack its quotes.
  return json::from_value<Status>(json::Json(std::string(text)));
}

Result<Source> identify_scrape_source(std::string_view text) {
  return json::from_value<Source>(json::Json(std::string(text)));
}

json::Json write_scrape(const Scrape& scrape) {
  return json::to_json(scrape);
}

}  // namespace plovern_lib::models::scrapes
