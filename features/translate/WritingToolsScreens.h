#pragma once

// The writing tools' screens in the registry: the translation (opened by
// class name from the reader and the zone) and the questionnaire (from the
// zone's banner and the feedback tab), over their placeholders. Also defines
// the translation service's settings. Later calls do nothing. Main thread.
namespace WritingToolsScreens {

void registerScreens();

}  // namespace WritingToolsScreens
