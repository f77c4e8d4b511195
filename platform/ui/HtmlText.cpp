#include "platform/ui/HtmlText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace ui {

namespace {

constexpr double kPointsPerPixel = 0.75;

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool isHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

void appendCodePoint(std::string& out, char32_t cp) {
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

const std::map<std::string, char32_t, std::less<>>& entities() {
  static const std::map<std::string, char32_t, std::less<>> table{
      {"amp", U'&'},     {"lt", U'<'},      {"gt", U'>'},       {"quot", U'"'},     {"apos", U'\''},
      {"nbsp", 0xA0},    {"copy", 0xA9},    {"reg", 0xAE},      {"middot", 0xB7},   {"times", 0xD7},
      {"divide", 0xF7},  {"yen", 0xA5},     {"deg", 0xB0},      {"plusmn", 0xB1},   {"laquo", 0xAB},
      {"raquo", 0xBB},   {"ndash", 0x2013}, {"mdash", 0x2014},  {"lsquo", 0x2018},  {"rsquo", 0x2019},
      {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"bull", 0x2022},   {"hellip", 0x2026}, {"trade", 0x2122},
      {"ensp", 0x2002},  {"emsp", 0x2003},  {"thinsp", 0x2009},
  };
  return table;
}

// Reads an entity at `html[pos]` == '&'; on success appends it and moves `pos` past the ';'.
bool readEntity(std::string_view html, std::size_t& pos, std::string& out) {
  std::size_t semi = html.find(';', pos + 1);
  if (semi == std::string_view::npos || semi - pos > 12) return false;
  std::string_view body = html.substr(pos + 1, semi - pos - 1);
  if (body.empty()) return false;
  if (body[0] == '#') {
    std::string_view digits = body.substr(1);
    int base = 10;
    if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
      base = 16;
      digits.remove_prefix(1);
    }
    std::uint32_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size()) return false;
    appendCodePoint(out, static_cast<char32_t>(value));
  } else {
    auto it = entities().find(body);
    if (it == entities().end()) return false;
    appendCodePoint(out, it->second);
  }
  pos = semi + 1;
  return true;
}

struct Tag {
  std::string name;  // lower case
  bool closing = false;
  std::map<std::string, std::string> attributes;  // names in lower case, values with entities read
};

std::string decodeEntities(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '&' && readEntity(text, i, out)) continue;
    out += text[i++];
  }
  return out;
}

// Parses the tag starting at `html[pos]` == '<' up to its '>'; `pos` moves past it.
// A '/' before the end marks nothing: self-closing syntax does not close an element.
bool readTag(std::string_view html, std::size_t& pos, Tag& tag) {
  std::size_t i = pos + 1;
  if (i < html.size() && html[i] == '/') {
    tag.closing = true;
    ++i;
  }
  if (i >= html.size() || !std::isalpha(static_cast<unsigned char>(html[i]))) return false;
  std::size_t nameStart = i;
  while (i < html.size() && std::isalnum(static_cast<unsigned char>(html[i]))) ++i;
  tag.name = lower(html.substr(nameStart, i - nameStart));
  while (i < html.size() && html[i] != '>') {
    char c = html[i];
    if (isHtmlSpace(c) || c == '/') {
      ++i;
      continue;
    }
    std::size_t attrStart = i;
    while (i < html.size() && !isHtmlSpace(html[i]) && html[i] != '=' && html[i] != '>' && html[i] != '/')
      ++i;
    std::string name = lower(html.substr(attrStart, i - attrStart));
    while (i < html.size() && isHtmlSpace(html[i])) ++i;
    std::string value;
    if (i < html.size() && html[i] == '=') {
      ++i;
      while (i < html.size() && isHtmlSpace(html[i])) ++i;
      if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
        char quote = html[i++];
        std::size_t end = html.find(quote, i);
        if (end == std::string_view::npos) end = html.size();
        value = decodeEntities(html.substr(i, end - i));
        i = std::min(html.size(), end + 1);
      } else {
        std::size_t valueStart = i;
        while (i < html.size() && !isHtmlSpace(html[i]) && html[i] != '>') ++i;
        value = decodeEntities(html.substr(valueStart, i - valueStart));
      }
    }
    if (!name.empty()) tag.attributes.emplace(std::move(name), std::move(value));
  }
  pos = std::min(html.size(), i + 1);
  return true;
}

bool isVoid(const std::string& name) {
  static const std::array<const char*, 14> names{"br",   "img", "hr",    "input", "meta",   "link",  "area",
                                                 "base", "col", "embed", "param", "source", "track", "wbr"};
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool isBlock(const std::string& name) {
  static const std::array<const char*, 20> names{
      "p",  "div", "h1",    "h2",         "h3", "h4",  "h5",      "h6",      "li",     "ul",
      "ol", "tr",  "table", "blockquote", "hr", "pre", "section", "article", "header", "footer"};
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements whose content is never shown.
bool isHidden(const std::string& name) {
  return name == "script" || name == "style" || name == "head" || name == "title" || name == "template";
}

std::optional<double> cssSizePoints(std::string_view value, double current) {
  value = trim(value);
  std::string v = lower(value);
  double number = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), number);
  if (ec != std::errc{} || number <= 0) return std::nullopt;
  std::string_view unit = trim(std::string_view(end, v.data() + v.size() - end));
  if (unit == "px" || unit.empty()) return number * kPointsPerPixel;
  if (unit == "pt") return number;
  if (unit == "em") return number * current;
  if (unit == "%") return number / 100 * current;
  return std::nullopt;
}

struct Frame {
  std::string tag;
  Font font;
  Color color;
  bool underline = false;
};

class Reader {
 public:
  explicit Reader(const HtmlText::Style& base) { stack_.push_back({"", base.font, base.color, false}); }

  AttributedString read(std::string_view html) {
    std::size_t i = 0;
    while (i < html.size()) {
      char c = html[i];
      if (c == '<') {
        if (html.substr(i, 4) == "<!--") {
          std::size_t end = html.find("-->", i + 4);
          i = end == std::string_view::npos ? html.size() : end + 3;
          continue;
        }
        if (i + 1 < html.size() && (html[i + 1] == '!' || html[i + 1] == '?')) {
          std::size_t end = html.find('>', i);
          i = end == std::string_view::npos ? html.size() : end + 1;
          continue;
        }
        Tag tag;
        std::size_t at = i;
        if (readTag(html, at, tag)) {
          i = at;
          if (!tag.closing && isHidden(tag.name)) {
            i = skipContent(html, i, tag.name);
          } else {
            handle(tag);
          }
          continue;
        }
      }
      if (c == '&') {
        std::string decoded;
        if (readEntity(html, i, decoded)) {
          emit(decoded);
          continue;
        }
      }
      if (isHtmlSpace(c)) {
        if (!atLineStart_) pendingSpace_ = true;
        ++i;
        continue;
      }
      // A '<' or '&' that starts no tag or entity is text; the run takes at least it.
      std::size_t start = i++;
      while (i < html.size() && html[i] != '<' && html[i] != '&' && !isHtmlSpace(html[i])) ++i;
      emit(html.substr(start, i - start));
    }
    while (!chunks_.empty()) {
      std::string& last = chunks_.back().first;
      while (!last.empty() && (last.back() == '\n' || last.back() == ' ')) last.pop_back();
      if (!last.empty()) break;
      chunks_.pop_back();
    }
    AttributedString result;
    for (const auto& [text, attributes] : chunks_) result.append(text, attributes);
    return result;
  }

 private:
  static std::size_t skipContent(std::string_view html, std::size_t from, const std::string& name) {
    std::string closing = "</" + name;
    std::string haystack = lower(html.substr(from));
    std::size_t at = haystack.find(closing);
    if (at == std::string::npos) return html.size();
    std::size_t end = html.find('>', from + at);
    return end == std::string_view::npos ? html.size() : end + 1;
  }

  TextAttributes attributes() const {
    const Frame& top = stack_.back();
    TextAttributes a{.font = top.font, .color = top.color};
    if (top.underline) a.underline = UnderlineStyle::Single;
    return a;
  }

  void emit(std::string_view text) {
    if (text.empty()) return;
    if (pendingSpace_) {
      pendingSpace_ = false;
      append(" ");
    }
    append(text);
    atLineStart_ = false;
  }

  void append(std::string_view text) {
    TextAttributes a = attributes();
    if (!chunks_.empty() && chunks_.back().second == a) {
      chunks_.back().first += text;
    } else {
      chunks_.emplace_back(std::string(text), a);
    }
  }

  void newline() {
    pendingSpace_ = false;
    // A line does not end in the space that separated words.
    if (!chunks_.empty() && !chunks_.back().first.empty() && chunks_.back().first.back() == ' ') {
      chunks_.back().first.pop_back();
    }
    append("\n");
    atLineStart_ = true;
  }

  void handle(const Tag& tag) {
    if (tag.name == "br") {
      if (!tag.closing) newline();
      return;
    }
    if (isBlock(tag.name) && !atLineStart_) newline();
    if (tag.closing) {
      for (std::size_t k = stack_.size(); k-- > 1;) {
        if (stack_[k].tag == tag.name) {
          stack_.resize(k);
          break;
        }
      }
      return;
    }
    if (isVoid(tag.name)) return;
    Frame frame = stack_.back();
    frame.tag = tag.name;
    auto attr = [&](const char* name) -> const std::string* {
      auto it = tag.attributes.find(name);
      return it == tag.attributes.end() ? nullptr : &it->second;
    };
    if (tag.name == "b" || tag.name == "strong") frame.font = frame.font.bold();
    if (tag.name == "u" || tag.name == "ins") frame.underline = true;
    if (tag.name.size() == 2 && tag.name[0] == 'h' && tag.name[1] >= '1' && tag.name[1] <= '6') {
      static const double scales[] = {2, 1.5, 1.17, 1, 0.83, 0.67};
      frame.font = Font(frame.font.family(), frame.font.pointSize() * scales[tag.name[1] - '1'], true);
    }
    if (tag.name == "font") {
      if (auto size = attr("size")) {
        if (auto points = HtmlText::fontSizePoints(*size)) frame.font = frame.font.withSize(*points);
      }
      if (auto color = attr("color")) {
        if (auto parsed = HtmlText::parseColor(*color)) frame.color = *parsed;
      }
    }
    if (auto style = attr("style")) applyStyle(*style, frame);
    stack_.push_back(std::move(frame));
  }

  static void applyStyle(std::string_view style, Frame& frame) {
    while (!style.empty()) {
      std::size_t semi = style.find(';');
      std::string_view declaration = style.substr(0, semi);
      style = semi == std::string_view::npos ? std::string_view{} : style.substr(semi + 1);
      std::size_t colon = declaration.find(':');
      if (colon == std::string_view::npos) continue;
      std::string property = lower(trim(declaration.substr(0, colon)));
      std::string_view value = trim(declaration.substr(colon + 1));
      if (property == "color") {
        if (auto c = HtmlText::parseColor(value)) frame.color = *c;
      } else if (property == "font-size") {
        if (auto size = cssSizePoints(value, frame.font.pointSize())) frame.font = frame.font.withSize(*size);
      } else if (property == "font-weight") {
        std::string v = lower(value);
        if (v == "bold" || v == "bolder" || v == "600" || v == "700" || v == "800" || v == "900") {
          frame.font = frame.font.bold();
        } else if (v == "normal" || v == "400") {
          frame.font = Font(frame.font.family(), frame.font.pointSize(), false);
        }
      }
    }
  }

  std::vector<Frame> stack_;
  std::vector<std::pair<std::string, TextAttributes>> chunks_;
  bool atLineStart_ = true;
  bool pendingSpace_ = false;
};

}  // namespace

AttributedString HtmlText::attributedString(std::string_view html, const Style& base) {
  return Reader(base).read(html);
}

std::optional<Color> HtmlText::parseColor(std::string_view text) {
  std::string v = lower(trim(text));
  if (v.empty()) return std::nullopt;
  auto hexValue = [](std::string_view digits) -> std::optional<std::uint32_t> {
    std::uint32_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return value;
  };
  if (v[0] == '#') {
    std::string_view digits = std::string_view(v).substr(1);
    if (digits.size() == 6) {
      if (auto value = hexValue(digits)) return Color::hex(*value);
    } else if (digits.size() == 3) {
      if (auto value = hexValue(digits)) {
        std::uint32_t r = (*value >> 8) & 0xF, g = (*value >> 4) & 0xF, b = *value & 0xF;
        return Color::hex((r * 17) << 16 | (g * 17) << 8 | (b * 17));
      }
    }
    return std::nullopt;
  }
  if (v.starts_with("rgb(") && v.back() == ')') {
    std::string_view inner = std::string_view(v).substr(4, v.size() - 5);
    double parts[3];
    for (double& part : parts) {
      std::size_t comma = inner.find(',');
      std::string_view item = trim(inner.substr(0, comma));
      int value = 0;
      auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
      if (item.empty() || ec != std::errc{} || end != item.data() + item.size()) return std::nullopt;
      part = std::clamp(value, 0, 255) / 255.0;
      inner = comma == std::string_view::npos ? std::string_view{} : inner.substr(comma + 1);
    }
    return Color::rgb(parts[0], parts[1], parts[2]);
  }
  static const std::map<std::string, std::uint32_t, std::less<>> names{
      {"black", 0x000000},   {"white", 0xFFFFFF},  {"red", 0xFF0000},    {"green", 0x008000},
      {"blue", 0x0000FF},    {"yellow", 0xFFFF00}, {"gray", 0x808080},   {"grey", 0x808080},
      {"orange", 0xFFA500},  {"purple", 0x800080}, {"silver", 0xC0C0C0}, {"maroon", 0x800000},
      {"navy", 0x000080},    {"teal", 0x008080},   {"lime", 0x00FF00},   {"aqua", 0x00FFFF},
      {"fuchsia", 0xFF00FF}, {"olive", 0x808000},
  };
  if (auto it = names.find(v); it != names.end()) return Color::hex(it->second);
  return std::nullopt;
}

std::optional<double> HtmlText::fontSizePoints(std::string_view size) {
  static const double pixels[] = {10, 13, 16, 18, 24, 32, 48};
  std::string_view v = trim(size);
  if (v.empty()) return std::nullopt;
  int sign = 0;
  if (v[0] == '+' || v[0] == '-') {
    sign = v[0] == '+' ? 1 : -1;
    v.remove_prefix(1);
  }
  int n = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc{} || end == v.data()) return std::nullopt;
  int index = sign == 0 ? n : 3 + sign * n;
  index = std::clamp(index, 1, 7);
  return pixels[index - 1] * kPointsPerPixel;
}

}  // namespace ui
