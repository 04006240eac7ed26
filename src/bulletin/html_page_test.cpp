/*
 * Checks the web page against the JSON output and against the page's fixed markup. The first test
 * passes one stored name per case through decodePlayers and rankPage. It then compares the decoded
 * JSON name with the name cell of pageHtml, so both outputs must clean a name the same way, and
 * only the HTML side escapes markup characters. The second test pins the page head with its
 * policy, the table layout, the open-record row and the time element, both with and without a
 * local time.
 */
#include "bulletin/html_page.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "bulletin/json_page.h"
#include "data/player_file.h"
#include "testing/test_support.h"

namespace quorl {
namespace {

// Each name as stored, and as the JSON file and the web page show it.
TEST(WebNames, EveryNameIsTextInBothFiles) {
  // stored holds the raw bytes given to playerRecord; json and html hold what each output must
  // show for them.
  struct Case {
    std::string stored;
    std::string json;  // the decoded string
    std::string html;  // the cell's markup
  };
  const Case cases[] = {
      {"Ann", "Ann", "Ann"},
      {"Caf\x82 \x9b\xcd\xcd", "Caf\u00e9 \u00a2\u2550\u2550",
       "Caf\u00e9 \u00a2\u2550\u2550"},
      {"A\x1b[31mB\x07", "A?[31mB?", "A?[31mB?"},
      {"\x7f"
       "del",
       "?del", "?del"},
      {"<script>alert(1)</script>", "<script>alert(1)</script>",
       "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"<b>bold</b>", "<b>bold</b>", "&lt;b&gt;bold&lt;/b&gt;"},
      {"Tom & \"Jerry\" 'x'", "Tom & \"Jerry\" 'x'",
       "Tom &amp; &quot;Jerry&quot; &#39;x&#39;"},
      {"&lt;", "&lt;", "&amp;lt;"},
      {"back\\slash", "back\\slash", "back\\slash"},
      {"  Lee   ", "  Lee", "  Lee"},      // only trailing spaces go
      {"Nb\xff", "Nb\u00a0", "Nb\u00a0"},  // a no-break space stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    PlayerTable table;
    const int count =
        decodePlayers(testing::playerRecord(c.stored, {1}), table);
    const Page page = rankPage(table, count);
    const auto json = nlohmann::json::parse(pageJson(page, 0));
    EXPECT_EQ(json["lists"][0]["rows"][0]["name"], c.json);
    const std::string html = pageHtml(page, 0);
    // Matching the whole cell makes a name fail if it is left unescaped or escaped twice, as the
    // "&lt;" case shows.
    EXPECT_NE(html.find("<td class=\"name\">" + c.html + "</td>"),
              std::string::npos);
  }
}

TEST(PageHtml, PolicyTablesAndTime) {
  PlayerTable table;
  const int count = decodePlayers(testing::playerRecord("Ann", {5, 0}), table);
  const std::string html = pageHtml(rankPage(table, count), 1'797'048'900);
  // rfind from position 0 returns 0 only when the page starts with this text; the policy's single
  // quotes appear as &#39; because the policy is escaped inside the attribute.
  EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n"
                       "<meta charset=\"utf-8\">\n"
                       "<meta http-equiv=\"Content-Security-Policy\" "
                       "content=\"default-src &#39;none&#39;; style-src "
                       "&#39;unsafe-inline&#39;\">\n",
                       0),
            0u);
  // Ann scores 5 in the first list, so its body holds only her row; the header's Player cell spans
  // the position and name columns.
  EXPECT_NE(html.find("<table>\n<caption>TOP 5 MONEY MAKERS</caption>\n"
                      "<thead><tr><th class=\"player\" colspan=\"2\">Player"
                      "</th><th class=\"score\">Score</th></tr></thead>\n"
                      "<tbody>\n<tr><td class=\"position\">1</td><td "
                      "class=\"name\">Ann</td><td class=\"score\">5</td></tr>\n"
                      "</tbody>\n</table>\n"),
            std::string::npos);
  EXPECT_NE(html.find("<caption>TOP 5 FOR PAIRS</caption>"), std::string::npos);
  // Ann's 0 in the second list gives an open row that spans all three columns.
  EXPECT_NE(html.find("<tr><td class=\"open\" colspan=\"3\">Record Open</td>"
                      "</tr>\n"),
            std::string::npos);
  // With no local time, the UTC text is both the attribute and the shown text.
  EXPECT_NE(html.find("<time datetime=\"2026-12-12T04:15:00Z\">"
                      "2026-12-12T04:15:00Z</time>"),
            std::string::npos);
  const std::string local = pageHtml(rankPage(table, count), 1'797'048'900,
                                     "12 December 2026, 05:15 (UTC+01:00)");
  EXPECT_NE(local.find("<time datetime=\"2026-12-12T04:15:00Z\">12 December "
                       "2026, 05:15 (UTC+01:00)</time>"),
            std::string::npos);
  // The page must load nothing and refer to nothing outside itself.
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("src="), std::string::npos);
  EXPECT_EQ(html.find("href"), std::string::npos);
  EXPECT_EQ(html.find("url("), std::string::npos);
}

}  // namespace
}  // namespace quorl
