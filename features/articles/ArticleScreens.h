#pragma once

// The community's screens in the registry: the comments screen and, as they
// are built, the article detail, the theme list and the tab. Later calls do
// nothing. Main thread.
namespace ArticleScreens {

inline constexpr const char* kCommentScreen = "RelaxCommentViewController";
inline constexpr const char* kDetailScreen = "RelaxDetailViewController";

void registerScreens();

}  // namespace ArticleScreens
