#pragma once

// The community's screens in the registry: the comments screen, the article
// detail, the theme list and the tab. Later calls do
// nothing. Main thread.
namespace ArticleScreens {

inline constexpr const char* kCommentScreen = "RelaxCommentViewController";
inline constexpr const char* kDetailScreen = "RelaxDetailViewController";
inline constexpr const char* kThemeScreen = "RelaxThemeViewController";
inline constexpr const char* kTabScreen = "KPRelaxViewController";

void registerScreens();

}  // namespace ArticleScreens
