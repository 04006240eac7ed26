// The page as data for scripts and bots: one JSON object in UTF-8.
#ifndef QUORL_BULLETIN_JSON_PAGE_H_
#define QUORL_BULLETIN_JSON_PAGE_H_

#include <ctime>
#include <string>
#include <string_view>

#include "bulletin/page_model.h"

namespace quorl {

// Returns the key of `category` in the JSON file, such as "two_pairs".
std::string_view categoryKey(Category category);

// Returns `page` as a JSON object: "players" (the records read),
// "generated" (`generated` in UTC, ISO 8601) and "lists", ten objects in
// category order with "category", "title" and "rows". A row is
// {"position": k, "name": "...", "score": v} or {"open": true}.
std::string pageJson(const Page& page, std::time_t generated);

}  // namespace quorl

#endif  // QUORL_BULLETIN_JSON_PAGE_H_
