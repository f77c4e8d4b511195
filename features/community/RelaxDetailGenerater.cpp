/*
 * Rewrites the article's HTML and sets it into a page template by text replacement, without
 * parsing the HTML. The body goes through rewriteBody(), which cleans each closed picture tag,
 * then puts the error handler into the picture tags and last changes the address scheme; these
 * steps depend on their order. The title is escaped and put in before the body. The helpers
 * compare letters without regard to case and copy from input to a new string, so replaced text is
 * not scanned again within the same pass.
 */
#include "features/community/RelaxDetailGenerater.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "app/models/ZoneReadingContext.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Image.h"

namespace {

// What the page falls back on when the template resource is missing.
constexpr const char* kMinimalTemplate =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>###title###</title></head>"
    "<body><h1>###title###</h1><div>###content###</div></body></html>";

// Folds ASCII letters only and ignores the locale, so the bytes of UTF-8 text pass unchanged.
char lowered(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// `word` is lower case.
bool startsWithIcase(std::string_view text, std::size_t at, std::string_view word) {
  // The first test guards the unsigned subtraction in the second; a position at the very end is
  // allowed and simply does not match.
  if (at > text.size() || text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (lowered(text[at + i]) != word[i]) return false;
  }
  return true;
}

// The white space of a regular expression's \s.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::size_t skipSpaces(std::string_view text, std::size_t at) {
  while (at < text.size() && isSpace(text[at])) ++at;
  // May return text.size(), so callers check the position before they read there.
  return at;
}

// Every `word` (lower case, any letter case in `text`) replaced by `with`, left to right.
std::string replaceAllIcase(std::string_view text, std::string_view word, std::string_view with) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (startsWithIcase(text, i, word)) {
      out += with;
      // `word` must not be empty, or i would stand still here and the loop would not end.
      i += word.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

// `style\s*=[^>]*;\s*"` removed wherever it matches: from the word style (and
// its "=") up to the last semicolon that is followed, after optional spaces,
// by a double quote before the next ">". That last semicolon closes a
// match, so a stretch between two ">" holds at most one.
std::string removeStyles(std::string_view tag) {
  std::string out;
  out.reserve(tag.size());
  for (std::size_t from = 0; from < tag.size();) {
    std::size_t end = tag.find('>', from);
    end = end == std::string_view::npos ? tag.size() : end;
    // The stretch's last semicolon with a quote after it, and that quote.
    std::size_t semicolon = std::string_view::npos;
    std::size_t quote = std::string_view::npos;
    // Counts down without unsigned wrap: k is compared with `from` before it is lowered, so the
    // loop visits end - 1 down to `from`, even when that is 0.
    for (std::size_t k = end; k-- > from;) {
      if (tag[k] != ';') continue;
      const std::size_t after = skipSpaces(tag, k + 1);
      if (after < end && tag[after] == '"') {
        semicolon = k;
        quote = after;
        break;
      }
    }
    std::size_t start = std::string_view::npos;
    if (semicolon != std::string_view::npos) {
      // Takes the leftmost style that has its equals sign before the semicolon. In `<img
      // style="width:10px;" url="a">` the cut runs from the s of style through the quote after the
      // semicolon and leaves `<img  url="a">`. A style with no such semicolon stays.
      for (std::size_t s = from; s + 5 <= semicolon; ++s) {
        if (!startsWithIcase(tag, s, "style")) continue;
        const std::size_t equals = skipSpaces(tag, s + 5);
        if (equals < semicolon && tag[equals] == '=') {
          start = s;
          break;
        }
      }
    }
    // The ">" belongs to the stretch it closes; the last stretch may have none.
    const std::size_t stop = end < tag.size() ? end + 1 : end;
    if (start == std::string_view::npos) {
      out.append(tag.substr(from, stop - from));
    } else {
      out.append(tag.substr(from, start - from));
      out.append(tag.substr(quote + 1, stop - quote - 1));
    }
    from = stop;
  }
  return out;
}

// Every `<\s*img` (any case) replaced by `with`.
std::string replaceImageOpenings(std::string_view text, std::string_view with) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '<') {
      const std::size_t name = skipSpaces(text, i + 1);
      if (startsWithIcase(text, name, "img")) {
        out += with;
        // Skips the opening but keeps the attributes: `< IMG url="a">` becomes `with` followed by
        // ` url="a">`. No ">" is required here, so an unclosed tag is changed too.
        i = name + 3;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

}  // namespace

std::string RelaxDetailGenerater::escapeHtml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // One pass over the input, so the "&" of an entity just written is not escaped again: `a<b & c`
  // gives `a&lt;b &amp; c`.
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
  return removeStyles(replaceAllIcase(tag, "src", "url"));
}

std::string RelaxDetailGenerater::rewriteBody(const std::string& mixedRelaxText, bool allowsArbitraryLoads,
                                              const std::string& fallbackUrl) {
  // Each `<img[^>]*>`: from "<img" (any case) to the next ">".
  std::string body;
  body.reserve(mixedRelaxText.size() + 64);
  // Everything before `copied` is already in `body`; text between tags is carried over unchanged
  // when the next tag or the end is reached.
  std::size_t copied = 0;
  for (std::size_t at = mixedRelaxText.find('<'); at != std::string::npos; at = mixedRelaxText.find('<', at + 1)) {
    if (!startsWithIcase(mixedRelaxText, at, "<img")) continue;
    const std::size_t close = mixedRelaxText.find('>', at + 4);
    if (close == std::string::npos) break;  // no later tag closes either
    body.append(mixedRelaxText, copied, at - copied);
    body += rewriteImageTag(mixedRelaxText.substr(at, close + 1 - at));
    copied = close + 1;
    at = close;
  }
  body.append(mixedRelaxText, copied, std::string::npos);

  // The fallback goes first in every picture tag.
  const std::string opening = "<img onerror=\"javascript:this.src='" + fallbackUrl + "'\"";
  // Must follow the tag rewriting above: that step turns every "src" into "url" and would break
  // the `this.src` of this handler.
  body = replaceImageOpenings(body, opening);

  if (!allowsArbitraryLoads) body = replaceAllIcase(body, "http://", "https://");
  return body;
}

std::string RelaxDetailGenerater::fallbackImageUrl() {
  std::error_code error;
  std::filesystem::path file = std::filesystem::absolute(ui::assetDirectory() / kFallbackImageFile, error);
  // When no absolute path can be formed, the path is used as the asset directory gives it.
  if (error) file = ui::assetDirectory() / kFallbackImageFile;
  return "file://" + tqn_percentEncodePath(file.lexically_normal().string(), true);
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
                                                        bool allowsArbitraryLoads, const std::string& fallbackUrl) {
  const std::string body = rewriteBody(mixedRelaxText, allowsArbitraryLoads, fallbackUrl);
  // The title goes in while the body is still outside the page, so a "###title###" in the
  // article's own text stays as written.
  const std::string page = replaceAllIcase(pageTemplate, "###title###", escapeHtml(title.value_or("")));
  return replaceAllIcase(page, "###content###", body);
}

std::string RelaxDetailGenerater::relaxHtmlWithMixedRelaxText(const std::string& mixedRelaxText,
                                                              const std::optional<std::string>& title) {
  // Read once, at the first call, and kept for the life of the process, the minimal page too if
  // that was the result. The load setting and the fallback address are asked for at each call.
  static const std::string loaded = pageTemplate();
  return relaxHtmlWithTemplate(loaded, mixedRelaxText, title, fnd::Bundle::main().allowsArbitraryLoads(),
                               fallbackImageUrl());
}
