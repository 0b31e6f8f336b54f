/*
 * Compiles the card's JSON codec here and turns a card into text, handing a thrown standard
 * exception back as an error string.
 */
#include "desktop/models/activity_card.h"

#include "desktop/result.h"
#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_lib::models::activities::ActivityCard);

namespace plovern_lib::models::activities {

Result<std::string> serialize_activity_card(ActivityCard card) {
  try {
    return plovern_core::json::to_text(card);
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

}  // namespace plovern_lib::models::activities
