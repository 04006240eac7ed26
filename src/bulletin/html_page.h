// The page for the board's website: one standalone HTML5 page that looks
// like the colour bulletin. It loads nothing and runs no script, and every
// name is escaped, so that no caller's name can become markup.
#ifndef QUORL_BULLETIN_HTML_PAGE_H_
#define QUORL_BULLETIN_HTML_PAGE_H_

#include <ctime>
#include <string>
#include <string_view>

#include "bulletin/page_model.h"

namespace quorl {

// The page's Content-Security-Policy: no load and no script of any kind.
inline constexpr std::string_view kPagePolicy =
    "default-src 'none'; style-src 'unsafe-inline'";

// Returns `text` (UTF-8) with &, <, >, " and ' written as character
// references.
std::string escapeHtml(std::string_view text);

// Returns `page` as an HTML page: the title bar, one <table> per list with
// the list title as its <caption>, a header row (Player, Score) in <thead>
// and one <tr> per list line in <tbody>, and under the lists the time of
// the run: `local_time` as a reader knows it ("13 December 2026, 04:15
// (UTC+01:00)"), `generated` in UTC for machines in its datetime
// attribute (and shown, where `local_time` is "").
std::string pageHtml(const Page& page, std::time_t generated,
                     const std::string& local_time = "");

}  // namespace quorl

#endif  // QUORL_BULLETIN_HTML_PAGE_H_
