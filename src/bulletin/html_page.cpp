/*
 * Renders the same ranked page as a standalone HTML document for the web. The embedded style
 * repeats the colour bulletin's palette. Each list becomes one table, and all player-supplied text
 * passes through escapeHtml. A closing paragraph states the number of players ranked and the time,
 * given both machine-readable in UTC and as readable text.
 */
#include "bulletin/html_page.h"

#include "text/text_format.h"

namespace quorl {
namespace {

// The colour bulletin's sequences as CSS, in the text palette's colours:
// the title bar brown on white (0;33;47), list titles light green (1;32),
// "Player" bright white (1;37), "Score" light magenta (1;35), the rule a
// yellow double line (1;33), positions light blue (1;34), names cyan
// (0;36), scores and "Record Open" bright white (1;37).
constexpr std::string_view kStyle =
    "body{background:#000;color:#aaa;margin:1em auto;padding:0 .5em;"
    "max-width:80ch;font-family:\"DejaVu Sans Mono\",\"Liberation Mono\","
    "Consolas,monospace}\n"
    "h1{background:#aaa;color:#a50;font-size:1em;font-weight:normal;"
    "text-align:center;white-space:pre-wrap;margin:0 0 2em}\n"
    "table{border-collapse:collapse;margin:0 auto 1.5em;width:45ch;"
    "max-width:100%}\n"
    "caption{color:#5f5;white-space:pre-wrap;padding-bottom:.3em}\n"
    "th{font-weight:normal;text-align:left;border-bottom:3px double #ff5;"
    "padding:0}\n"
    "th.player{color:#fff;padding-left:4ch}\n"
    "th.score{color:#f5f;text-align:right}\n"
    "td{padding:0;white-space:pre}\n"
    "td.position{color:#55f;text-align:right;width:2ch;padding-right:2ch}\n"
    "td.name{color:#0aa;white-space:pre-wrap;overflow-wrap:anywhere}\n"
    "td.score{color:#fff;text-align:right;padding-left:1ch}\n"
    "td.open{color:#fff;text-align:center}\n"
    "p.generated{text-align:center;color:#aaa}\n"
    // A phone: a smaller letter, narrower gaps, long names wrapped.
    "@media (max-width:30em){body{font-size:14px}"
    "td.position{padding-right:1ch}th.player{padding-left:3ch}}\n";

// Each list becomes one table. The heading row's first cell spans the position and name columns,
// and an open row spans all three columns, so "Record Open" is centred across the table.
void appendList(std::string& html, const CategoryList& list) {
  html += "<table>\n<caption>";
  html += escapeHtml(list.title);
  html += "</caption>\n<thead><tr><th class=\"player\" colspan=\"2\">";
  html += kPlayerHeading;
  html += "</th><th class=\"score\">";
  html += kScoreHeading;
  html += "</th></tr></thead>\n<tbody>\n";
  for (const ListLine& line : list.lines) {
    if (line.open) {
      html += "<tr><td class=\"open\" colspan=\"3\">";
      html += kRecordOpen;
      html += "</td></tr>\n";
      continue;
    }
    // Unlike the bulletins, the position is plain decimal without padding. The name comes from
    // webName and is escaped. The score goes through wholeScore and std::to_string instead of the
    // ten-column bulletin text.
    html += "<tr><td class=\"position\">" + std::to_string(line.position) +
            "</td><td class=\"name\">" + escapeHtml(webName(line)) +
            "</td><td class=\"score\">" +
            std::to_string(wholeScore(line.score)) + "</td></tr>\n";
  }
  html += "</tbody>\n</table>\n";
}

}  // namespace

// Replaces the five characters that are special in HTML text and quoted attributes; every other
// byte, control bytes included, is copied unchanged. The reservation is only a lower bound, since
// each replacement grows the text.
std::string escapeHtml(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string pageHtml(const Page& page, std::time_t generated,
                     const std::string& local_time) {
  // The UTC time fills the datetime attribute. It is also the visible text when `local_time` is
  // empty.
  const std::string time = isoUtcTime(generated);
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"";
  // The policy sits inside a double-quoted attribute, so it goes through the same escaping as
  // player text.
  html += escapeHtml(kPagePolicy);
  html +=
      "\">\n<meta name=\"viewport\" content=\"width=device-width, "
      "initial-scale=1\">\n<title>Quorl top 10</title>\n<style>\n";
  html += kStyle;
  html += "</style>\n</head>\n<body>\n<h1>";
  html += kPageTitle;
  html += "</h1>\n";
  for (const CategoryList& list : page.lists) appendList(html, list);
  // The count reads "1 player" only for exactly one; any other count, 0 included, takes "players".
  html += "<p class=\"generated\">" + std::to_string(page.players) +
          (page.players == 1 ? " player" : " players") +
          " ranked on <time datetime=\"" + time + "\">" +
          escapeHtml(local_time.empty() ? time : local_time) +
          "</time></p>\n</body>\n</html>\n";
  return html;
}

}  // namespace quorl
