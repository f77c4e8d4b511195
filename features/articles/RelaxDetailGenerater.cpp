/*
 * Builds the HTML page of an article from a template, a title and the article's HTML.
 * relaxHtmlWithMixedRelaxText supplies the cached template and the transport setting;
 * relaxHtmlWithTemplate has rewriteBody adapt pictures and addresses, then fills the placeholders.
 * The title is escaped as plain text, while the body goes in as markup.
 */
#include "features/articles/RelaxDetailGenerater.h"

#include <fstream>
#include <regex>
#include <sstream>

#include "platform/foundation/Bundle.h"
#include "platform/ui/Image.h"

namespace {

constexpr auto kIcase = std::regex::ECMAScript | std::regex::icase;

// What the page falls back on when the template resource is missing.
constexpr const char* kMinimalTemplate =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>###title###</title></head>"
    "<body><h1>###title###</h1><div>###content###</div></body></html>";

// Compares without regard to ASCII case, but lowers only the text's side, so word must be given in
// lower case.
bool startsWithIcase(const std::string& text, std::size_t at, std::string_view word) {
  if (at + word.size() > text.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = text[at + i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != word[i]) return false;
  }
  return true;
}

}  // namespace

// Each source character is looked at once, so the ampersands of entities already written are not
// escaped again.
std::string RelaxDetailGenerater::escapeHtml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string RelaxDetailGenerater::rewriteImageTag(const std::string& tag) {
  // Only the attribute's name: an address such as "/src/a.png" stays as it is.
  static const std::regex srcName(R"((\s)src(\s*=))", kIcase);
  // The whitespace required before the name keeps attributes such as data-src unchanged. With the
  // style step below, src="a.png" style="width:9px" becomes url="a.png".
  std::string rewritten = std::regex_replace(tag, srcName, "$1url$2");
  // One quoted style attribute, up to its own closing quote (never further,
  // so the address after it stays).
  static const std::regex style(R"re(\s+style\s*=\s*("[^"]*"|'[^']*'))re", kIcase);
  std::smatch match;
  if (std::regex_search(rewritten, match, style)) {
    rewritten.erase(static_cast<std::size_t>(match.position(0)), static_cast<std::size_t>(match.length(0)));
  }
  return rewritten;
}

std::string RelaxDetailGenerater::rewriteBody(const std::string& mixedRelaxText, bool allowsArbitraryLoads) {
  static const std::regex imgTag(R"(<img[^>]*>)", kIcase);
  std::string body;
  body.reserve(mixedRelaxText.size() + 64);
  // Marks the end of the last copied piece: text between picture tags is copied unchanged, and the
  // remainder follows after the loop.
  auto last = mixedRelaxText.cbegin();
  for (std::sregex_iterator it(mixedRelaxText.cbegin(), mixedRelaxText.cend(), imgTag), end; it != end; ++it) {
    body.append(last, (*it)[0].first);
    body += rewriteImageTag((*it)[0].str());
    last = (*it)[0].second;
  }
  body.append(last, mixedRelaxText.cend());

  // The fallback goes first in every picture tag, named as the resource it is.
  static const std::regex imgOpen(R"(<\s*img)", kIcase);
  const std::string onerror = std::string("<img onerror=\"javascript:this.src='") + kFallbackImage + "'\"";
  // The replacement is a regex format string, so kFallbackImage must not contain a dollar sign,
  // which would be read as a group reference.
  body = std::regex_replace(body, imgOpen, onerror);

  if (!allowsArbitraryLoads) {
    std::string secure;
    secure.reserve(body.size() + 16);
    for (std::size_t i = 0; i < body.size();) {
      if (startsWithIcase(body, i, "http://")) {
        secure += "https://";
        i += 7;
      } else {
        secure += body[i++];
      }
    }
    body.swap(secure);
  }
  return body;
}

std::string RelaxDetailGenerater::pageTemplate() {
  std::ifstream in(ui::assetDirectory() / kTemplateName, std::ios::binary);
  if (!in) return kMinimalTemplate;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string RelaxDetailGenerater::relaxHtmlWithTemplate(const std::string& pageTemplate,
                                                        const std::string& mixedRelaxText,
                                                        const std::optional<std::string>& title,
                                                        bool allowsArbitraryLoads) {
  const std::string body = rewriteBody(mixedRelaxText, allowsArbitraryLoads);
  const std::string escapedTitle = escapeHtml(title.value_or(""));
  // One pass over the template: a title that reads "###content###" stays a title.
  std::string page;
  page.reserve(pageTemplate.size() + body.size() + escapedTitle.size());
  for (std::size_t i = 0; i < pageTemplate.size();) {
    // Placeholders match in either case and wherever they recur; the built-in template uses the
    // title twice. The steps of 11 and 13 are the placeholders' lengths and must change along with
    // them.
    if (startsWithIcase(pageTemplate, i, "###title###")) {
      page += escapedTitle;
      i += 11;
    } else if (startsWithIcase(pageTemplate, i, "###content###")) {
      page += body;
      i += 13;
    } else {
      page += pageTemplate[i++];
    }
  }
  return page;
}

std::string RelaxDetailGenerater::relaxHtmlWithMixedRelaxText(const std::string& mixedRelaxText,
                                                              const std::optional<std::string>& title) {
  // Read once on first use, so a changed template file shows only after a restart. The transport
  // setting is asked for on each call.
  static const std::string loaded = pageTemplate();
  return relaxHtmlWithTemplate(loaded, mixedRelaxText, title, fnd::Bundle::main().allowsArbitraryLoads());
}
