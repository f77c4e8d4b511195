#pragma once

#include "models/book/ZoneAnswers.h"

// The reading context an answer carries beside its fields (never written to
// JSON): which list opened it. The lists that open the reader set it, and skip
// collect notifications about the answers they opened themselves.
namespace ZoneAnswerReading {

// `fromType` values.
inline constexpr unsigned kFromMyAnswers = 1;
inline constexpr unsigned kFromRecommendations = 2;
inline constexpr unsigned kFromHotAnswers = 5;

struct State {
  unsigned fromType = 0;
};

// 0 when never set.
inline unsigned fromType(const ZoneSelfAnswer& answer) {
  const auto* state = answer.findExtension<State>();
  return state ? state->fromType : 0;
}

inline void setFromType(ZoneSelfAnswer& answer, unsigned fromType) {
  answer.extension<State>().fromType = fromType;
}

}  // namespace ZoneAnswerReading
