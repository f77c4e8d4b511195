// Line breaking, truncation and shrinking, above any measurer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/TextMeasurer.h"

namespace ui {

namespace {

constexpr const char* kEllipsis = "\u2026";

struct Style {
  Font font;
  Color color;
  UnderlineStyle underline = UnderlineStyle::None;
  Color underlineColor;
  Color backgroundColor;
};

// A piece of the source in one style.
struct Piece {
  std::size_t begin;
  std::size_t end;
  Style style;
};

struct Char {
  std::size_t begin;
  std::size_t end;
  char32_t cp;
};

std::vector<Char> decode(const std::string& s) {
  std::vector<Char> out;
  out.reserve(static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; })));
  for (std::size_t i = 0; i < s.size();) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    n = std::min(n, s.size() - i);
    char32_t cp = n == 1 ? lead : lead & (0x3F >> (n - 1));
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back({i, i + n, cp});
    i += n;
  }
  return out;
}

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0; }

bool isWide(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x1F000 && c <= 0x2FFFF);
}

// Closing marks stay with what they close; opening marks with what they open.
bool noBreakBefore(char32_t c) {
  static constexpr std::u32string_view marks = U"，。、；：？！）」』》〉】〕…·”’%),.;:!?]}";
  return marks.find(c) != std::u32string_view::npos;
}
bool noBreakAfter(char32_t c) {
  static constexpr std::u32string_view marks = U"（「『《〈【〔“‘([{";
  return marks.find(c) != std::u32string_view::npos;
}

class Engine {
 public:
  Engine(const AttributedString& text, const TextLayoutOptions& options, double scale)
      : text_(text.string()), options_(options), measurer_(textMeasurer()), spacing_(text.lineSpacing()) {
    for (const auto& run : text.runs()) {
      Style style;
      style.font = run.attributes.font.value_or(options.font);
      style.font = style.font.withSize(style.font.pointSize() * scale);
      style.color = run.attributes.color.value_or(options.color);
      style.underline = run.attributes.underline.value_or(UnderlineStyle::None);
      style.underlineColor = run.attributes.underlineColor.value_or(style.color);
      style.backgroundColor = run.attributes.backgroundColor.value_or(Color::clear());
      pieces_.push_back({run.byteBegin, run.byteEnd, style});
    }
    defaultFont_ = options.font.withSize(options.font.pointSize() * scale);
    chars_ = decode(text_);
    for (std::size_t i = 1; i < pieces_.size(); ++i) {
      if (pieces_[i].begin < pieces_[i - 1].end) sorted_ = false;
    }
  }

  TextLayout run() {
    TextLayout layout;
    // Paragraphs end at newlines; each is broken into lines on its own.
    std::vector<std::pair<std::size_t, std::size_t>> lines;  // char index ranges
    std::size_t paragraphStart = 0;
    // One line past the limit tells that the text goes on.
    const std::size_t cap = options_.numberOfLines > 0 ? static_cast<std::size_t>(options_.numberOfLines) + 1
                                                       : static_cast<std::size_t>(-1);
    for (std::size_t i = 0; i <= chars_.size() && lines.size() < cap; ++i) {
      if (i < chars_.size() && chars_[i].cp != '\n') continue;
      std::size_t end = i;
      if (end > paragraphStart && chars_[end - 1].cp == '\r') --end;
      breakParagraph(paragraphStart, end, lines, cap);
      paragraphStart = i + 1;
    }
    if (chars_.empty()) lines.clear();

    // How many lines may show.
    std::size_t allowed = lines.size();
    if (options_.numberOfLines > 0)
      allowed = std::min(allowed, static_cast<std::size_t>(options_.numberOfLines));
    if (options_.maxHeight > 0) {
      double y = 0;
      std::size_t fit = 0;
      for (std::size_t i = 0; i < allowed; ++i) {
        y += lineHeight(lines[i].first, lines[i].second) + (i > 0 ? spacing_ : 0);
        if (y > options_.maxHeight + 1e-6 && fit > 0) break;
        ++fit;
      }
      allowed = fit;
    }

    double y = 0;
    for (std::size_t i = 0; i < allowed; ++i) {
      auto [from, to] = lines[i];
      TextLine line;
      const bool last = i + 1 == allowed;
      if (last && allowed < lines.size()) {
        layout.truncated = true;
        line = lastLine(from, lines[i].second, paragraphEndOf(from));
      } else if (options_.maxWidth > 0 && width(from, trimEnd(from, to)) > options_.maxWidth + 1e-6) {
        // One character wider than the line: shown cut (or with an ellipsis).
        layout.truncated = true;
        line = lastLine(from, to, to);
      } else {
        line = makeLine(from, trimEnd(from, to), "", false);
      }
      if (i > 0) y += spacing_;
      line.y = y;
      y += line.height;
      layout.size.width = std::max(layout.size.width, line.width);
      layout.lines.push_back(std::move(line));
    }
    layout.size.height = y;
    return layout;
  }

 private:
  std::size_t paragraphEndOf(std::size_t from) const {
    std::size_t i = from;
    while (i < chars_.size() && chars_[i].cp != '\n') ++i;
    if (i > from && chars_[i - 1].cp == '\r') --i;
    return i;
  }

  std::size_t trimEnd(std::size_t from, std::size_t to) const {
    while (to > from && isSpace(chars_[to - 1].cp)) --to;
    return to;
  }

  std::size_t byteAt(std::size_t ci) const { return ci < chars_.size() ? chars_[ci].begin : text_.size(); }

  // Calls f(byteBegin, byteEnd, style) for each styled piece of chars [from, to).
  template <typename F>
  void eachPiece(std::size_t from, std::size_t to, F f) const {
    const std::size_t b0 = byteAt(from), b1 = byteAt(to);
    auto p = pieces_.begin();
    // Runs in order (as they always are): start at the first that reaches b0.
    if (sorted_) p = std::partition_point(pieces_.begin(), pieces_.end(), [&](const Piece& q) { return q.end <= b0; });
    for (; p != pieces_.end(); ++p) {
      if (sorted_ && p->begin >= b1) break;
      const std::size_t b = std::max(b0, p->begin), e = std::min(b1, p->end);
      if (b < e) f(b, e, p->style);
    }
  }

  // The advance of char i alone: an estimate of what it adds to a line,
  // exact but for kerning and shaping across its neighbours. Kept per
  // character for the layout, as lines are tried again over the same ones.
  double charAdvance(std::size_t i) const {
    const std::size_t b = chars_[i].begin, e = chars_[i].end;
    std::size_t piece = pieces_.size();
    std::size_t k = 0;
    if (sorted_) {
      k = static_cast<std::size_t>(
          std::partition_point(pieces_.begin(), pieces_.end(), [&](const Piece& q) { return q.end <= b; }) -
          pieces_.begin());
    }
    for (; k < pieces_.size(); ++k) {
      if (pieces_[k].begin <= b && e <= pieces_[k].end) {
        piece = k;
        break;
      }
      if (sorted_ && pieces_[k].begin > b) break;
    }
    if (piece == pieces_.size()) {  // split between runs, or in none
      double w = 0;
      eachPiece(i, i + 1, [&](std::size_t pb, std::size_t pe, const Style& s) {
        w += measurer_.advance(std::string_view(text_).substr(pb, pe - pb), s.font);
      });
      return w;
    }
    if (charWidths_.empty()) charWidths_.assign(chars_.size(), std::numeric_limits<double>::quiet_NaN());
    double& kept = charWidths_[i];
    if (std::isnan(kept)) kept = measurer_.advance(std::string_view(text_).substr(b, e - b), pieces_[piece].style.font);
    return kept;
  }

  bool fits(std::size_t from, std::size_t to) const { return width(from, to) <= options_.maxWidth + 1e-6; }

  // The last of the ends in (start, to] that `isEnd` allows whose line
  // [start, lineEnd(end)) fits, scanning stopped at the first that does not;
  // `start` when none fits. The sums of the chars' own advances find the
  // place in one pass; exact widths then confirm it, moving by an end at a
  // time where kerning put it on the other side. A line's width grows with
  // its text, so this is the end that trying every end in turn would find.
  template <typename IsEnd, typename LineEnd>
  std::size_t lastFittingEnd(std::size_t start, std::size_t to, IsEnd isEnd, LineEnd lineEnd) const {
    const double limit = options_.maxWidth + 1e-6;
    std::size_t fit = start;  // the last end the estimate lets fit
    std::size_t over = to + 1;  // the first end it does not; to + 1: none
    double sum = 0;
    std::size_t summed = start;  // chars [start, summed) are in `sum`
    for (std::size_t i = start + 1; i <= to; ++i) {
      if (!isEnd(i)) continue;
      const std::size_t e = lineEnd(i);
      for (; summed < e; ++summed) sum += charAdvance(summed);
      if (sum > limit) {
        over = i;
        break;
      }
      fit = i;
    }
    auto next = [&](std::size_t i) {
      for (++i; i <= to; ++i) {
        if (isEnd(i)) return i;
      }
      return to + 1;
    };
    auto previous = [&](std::size_t i) {
      while (--i > start) {
        if (isEnd(i)) return i;
      }
      return start;
    };
    // Onwards while the end taken for too wide fits after all.
    bool fitChecked = fit == start;
    while (over <= to && fits(start, lineEnd(over))) {
      fit = over;
      fitChecked = true;
      over = next(over);
    }
    // Back while the end taken for fitting does not.
    if (!fitChecked) {
      while (fit > start && !fits(start, lineEnd(fit))) fit = previous(fit);
    }
    return fit;
  }

  double width(std::size_t from, std::size_t to) const {
    double w = 0;
    eachPiece(from, to, [&](std::size_t b, std::size_t e, const Style& s) {
      w += measurer_.advance(std::string_view(text_).substr(b, e - b), s.font);
    });
    return w;
  }

  const Style& styleAt(std::size_t ci) const {
    const std::size_t b = byteAt(std::min(ci, chars_.empty() ? 0 : chars_.size() - 1));
    for (const Piece& p : pieces_) {
      if (b >= p.begin && b < p.end) return p.style;
    }
    return pieces_.front().style;
  }

  double lineHeight(std::size_t from, std::size_t to) const {
    double h = 0;
    eachPiece(from, to, [&](std::size_t, std::size_t, const Style& s) {
      h = std::max(h, measurer_.metrics(s.font).lineHeight);
    });
    if (h == 0) h = measurer_.metrics(from < chars_.size() ? styleAt(from).font : defaultFont_).lineHeight;
    return h;
  }

  bool canBreakBetween(std::size_t i) const {  // between chars i-1 and i
    const char32_t a = chars_[i - 1].cp, b = chars_[i].cp;
    if (options_.lineBreakMode == LineBreakMode::CharWrap) return !isSpace(b);
    if (isSpace(a) && !isSpace(b)) return true;
    if (isSpace(b)) return false;
    if (a == '-' && !isSpace(b)) return !isWide(b) ? true : !noBreakBefore(b);
    if (isWide(a) || isWide(b)) return !noBreakBefore(b) && !noBreakAfter(a);
    return false;
  }

  // Greedy: each line takes the furthest break that fits. Stops once `cap`
  // lines are out, since lines past the limit are never shown.
  void breakParagraph(std::size_t from, std::size_t to, std::vector<std::pair<std::size_t, std::size_t>>& out,
                      std::size_t cap) const {
    const double limit = options_.maxWidth;
    if (limit <= 0 || from == to) {
      out.emplace_back(from, to);
      return;
    }
    std::size_t start = from;
    while (start < to && out.size() < cap) {
      // The furthest break that fits; the paragraph's end is a break too.
      std::size_t best = lastFittingEnd(
          start, to, [&](std::size_t i) { return i == to || canBreakBetween(i); },
          [&](std::size_t i) { return trimEnd(start, i); });
      if (best == start) {
        // No break fits: cut the word at the last character that fits (at least one).
        best = std::max(start + 1, lastFittingEnd(
                                       start, to, [](std::size_t) { return true; }, [](std::size_t i) { return i; }));
      }
      out.emplace_back(start, best);
      start = best;
      while (start < to && isSpace(chars_[start].cp)) ++start;
    }
  }

  // The last line shown when more text follows: [from, lineEnd) as broken, or
  // up to `restEnd` for the modes that truncate or clip rather than wrap.
  TextLine lastLine(std::size_t from, std::size_t lineEnd, std::size_t restEnd) const {
    const LineBreakMode mode = options_.lineBreakMode;
    if (mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharWrap) {
      return makeLine(from, trimEnd(from, lineEnd), "", false);
    }
    const std::size_t end = trimEnd(from, restEnd);
    if (mode == LineBreakMode::Clip) return makeLine(from, end, "", false);
    const double limit = options_.maxWidth;
    const bool moreAfter = restEnd < chars_.size();
    if (limit <= 0) return makeLine(from, end, kEllipsis, false);
    if (!moreAfter && width(from, end) <= limit + 1e-6) return makeLine(from, end, "", false);
    const double ellipsis = measurer_.advance(kEllipsis, styleAt(from).font);
    const std::size_t n = end - from;
    // The most characters kept with the ellipsis still fitting.
    auto fits = [&](std::size_t keep) {
      auto [headEnd, tailBegin] = split(from, end, keep, mode);
      return width(from, headEnd) + ellipsis + width(tailBegin, end) <= limit + 1e-6;
    };
    std::size_t lo = 0, hi = n;
    while (lo < hi) {
      std::size_t mid = (lo + hi + 1) / 2;
      if (fits(mid)) {
        lo = mid;
      } else {
        hi = mid - 1;
      }
    }
    auto [headEnd, tailBegin] = split(from, end, lo, mode);
    if (mode == LineBreakMode::TruncateTail) headEnd = trimEnd(from, headEnd);
    return makeLine(from, headEnd, kEllipsis, true, tailBegin, end);
  }

  // Which characters stay when `keep` of [from, to) are kept around the ellipsis.
  static std::pair<std::size_t, std::size_t> split(std::size_t from, std::size_t to, std::size_t keep,
                                                   LineBreakMode mode) {
    switch (mode) {
      case LineBreakMode::TruncateHead:
        return {from, to - keep};
      case LineBreakMode::TruncateMiddle:
        return {from + (keep + 1) / 2, to - keep / 2};
      default:
        return {from + keep, to};
    }
  }

  // Chars [from, to), then `marker` (in the style of the character before it),
  // then chars [tailFrom, tailTo).
  TextLine makeLine(std::size_t from, std::size_t to, const char* marker, bool markerInside,
                    std::size_t tailFrom = 0, std::size_t tailTo = 0) const {
    TextLine line;
    double x = 0;
    auto add = [&](std::string text, const Style& s) {
      TextSegment seg;
      seg.width = measurer_.advance(text, s.font);
      seg.text = std::move(text);
      seg.font = s.font;
      seg.color = s.color;
      seg.underline = s.underline;
      seg.underlineColor = s.underlineColor;
      seg.backgroundColor = s.backgroundColor;
      seg.x = x;
      x += seg.width;
      const FontMetrics m = measurer_.metrics(s.font);
      line.height = std::max(line.height, m.lineHeight);
      line.ascent = std::max(line.ascent, m.ascent);
      line.segments.push_back(std::move(seg));
    };
    auto addRange = [&](std::size_t a, std::size_t b) {
      eachPiece(a, b,
                [&](std::size_t pb, std::size_t pe, const Style& s) { add(text_.substr(pb, pe - pb), s); });
    };
    addRange(from, to);
    if (*marker) {
      std::size_t at = to > from ? to - 1 : (markerInside && tailFrom < tailTo ? tailFrom : from);
      add(marker, styleAt(at));
    }
    if (tailFrom < tailTo) addRange(tailFrom, tailTo);
    if (line.segments.empty()) {
      const FontMetrics m = measurer_.metrics(from < chars_.size() ? styleAt(from).font : defaultFont_);
      line.height = m.lineHeight;
      line.ascent = m.ascent;
    }
    line.width = x;
    return line;
  }

  const std::string& text_;
  const TextLayoutOptions& options_;
  const TextMeasurer& measurer_;
  double spacing_;
  Font defaultFont_;
  std::vector<Piece> pieces_;
  std::vector<Char> chars_;
  bool sorted_ = true;
  mutable std::vector<double> charWidths_;  // by character, for those within one run; NaN until asked
};

}  // namespace

std::string TextLine::text() const {
  std::string out;
  for (const auto& seg : segments) out += seg.text;
  return out;
}

std::string TextLayout::text() const {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i].text();
  }
  return out;
}

TextLayout layoutText(const AttributedString& text, const TextLayoutOptions& options) {
  if (text.empty()) return {};
  TextLayout full = Engine(text, options, 1).run();
  const double floor = std::clamp(options.minimumScaleFactor, 0.0, 1.0);
  if (!full.truncated || floor >= 1) return full;
  // The largest scale that shows everything, to a hundredth of the size; the floor when none does.
  double lo = std::max(floor, 0.05), hi = 1;
  TextLayout best = Engine(text, options, lo).run();
  best.fontScale = lo;
  if (best.truncated) return best;
  while (hi - lo > 0.01) {
    const double mid = (lo + hi) / 2;
    TextLayout attempt = Engine(text, options, mid).run();
    if (attempt.truncated) {
      hi = mid;
    } else {
      lo = mid;
      best = std::move(attempt);
      best.fontScale = mid;
    }
  }
  return best;
}

TextLayout layoutText(const std::string& text, const TextLayoutOptions& options) {
  return layoutText(AttributedString(text), options);
}

Size measureText(const std::string& text, const Font& font) {
  TextLayoutOptions options;
  options.font = font;
  return layoutText(text, options).size;
}

Size measureText(const AttributedString& text, const Font& font, Size bound, int numberOfLines) {
  TextLayoutOptions options;
  options.font = font;
  options.maxWidth = bound.width > 0 ? bound.width : 0;
  options.maxHeight = bound.height > 0 ? bound.height : 0;
  options.numberOfLines = numberOfLines;
  return layoutText(text, options).size;
}

Size measureText(const std::string& text, const Font& font, Size bound, int numberOfLines) {
  return measureText(AttributedString(text), font, bound, numberOfLines);
}

}  // namespace ui
