#pragma once

#include <optional>
#include <string>

// Turns an article's HTML body and its title into the page the article
// detail shows. Picture tags keep their address in `url` (the page loads
// them, and shows the fallback picture when one fails); inline styles go; the
// addresses become https unless plain loads are allowed. The template
// "RelaxTemplate.html" of the application's resources holds the page around
// them. No state; main thread (it reads the settings).
class RelaxDetailGenerater {
 public:
  static constexpr const char* kTemplateName = "RelaxTemplate.html";
  static constexpr const char* kFallbackImage = "relax_imagebig_default@2x.png";

  // `relaxHtmlWithMixedRelaxText:title:`. The title is escaped for HTML; an
  // absent one is empty.
  static std::string relaxHtmlWithMixedRelaxText(const std::string& mixedRelaxText,
                                                 const std::optional<std::string>& title);
  // The same with the template given (the tests' and the benchmark's).
  static std::string relaxHtmlWithTemplate(const std::string& pageTemplate, const std::string& mixedRelaxText,
                                           const std::optional<std::string>& title, bool allowsArbitraryLoads);

  // The body's picture tags rewritten, then the secure addresses.
  static std::string rewriteBody(const std::string& mixedRelaxText, bool allowsArbitraryLoads);
  // One picture tag: the attribute src (any case) named url, one quoted style attribute removed.
  static std::string rewriteImageTag(const std::string& tag);
  // The template read from the resources; a minimal page when it cannot be read.
  static std::string pageTemplate();
  static std::string escapeHtml(const std::string& text);
};
