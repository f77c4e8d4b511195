#pragma once

#include <optional>
#include <string>

// Turns an article's HTML body and its title into the page the article
// detail shows. Picture tags keep their address in `url` (the page loads
// them, and shows the fallback picture when one fails); inline styles go; the
// addresses become https unless plain loads are allowed. The template
// "RelaxTemplate.html" of the application's resources holds the page around
// them. Tags are scanned with plain loops: the body comes from the server and
// may hold a picture tag megabytes long (an inline data: picture). No state;
// main thread (it reads the settings).
class RelaxDetailGenerater {
 public:
  static constexpr const char* kTemplateName = "RelaxTemplate.html";
  // The file of the 2x fallback picture among the application's resources.
  static constexpr const char* kFallbackImageFile = "relax_imagebig_default.png";

  // `relaxHtmlWithMixedRelaxText:title:`. The title is escaped for HTML; an
  // absent one is empty.
  static std::string relaxHtmlWithMixedRelaxText(const std::string& mixedRelaxText,
                                                 const std::optional<std::string>& title);
  // The same with the template and the fallback picture's address given (the tests').
  static std::string relaxHtmlWithTemplate(const std::string& pageTemplate, const std::string& mixedRelaxText,
                                           const std::optional<std::string>& title, bool allowsArbitraryLoads,
                                           const std::string& fallbackUrl);

  // The body's picture tags rewritten, the fallback added to each, then the secure addresses.
  static std::string rewriteBody(const std::string& mixedRelaxText, bool allowsArbitraryLoads,
                                 const std::string& fallbackUrl);
  // One picture tag: every "src" (any case) becomes "url"; an inline style
  // up to its last semicolon before a double quote goes.
  static std::string rewriteImageTag(const std::string& tag);
  // The absolute file URL of the fallback picture.
  static std::string fallbackImageUrl();
  // The template read from the resources; a minimal page when it cannot be read.
  static std::string pageTemplate();
  static std::string escapeHtml(const std::string& text);
};
