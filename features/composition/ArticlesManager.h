#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The fixed option tables that describe and filter compositions, by source
// type: 3 grades, 4 genres and 5 word counts of Chinese compositions, 6
// school stages and 7 word counts of English ones. An option's id is its
// position plus one; the server uses these ids in `grade`, `type`,
// `word_num` and `stage`. Pure: any thread.
class ArticlesManager {
 public:
  // The names in id order; empty outside 3..7.
  static std::vector<std::string> getDataSourceWithType(unsigned type);
  // The catch-all's name: "全部年级", "全部体裁", ... ("全部" outside 3..7).
  static std::string getAllTitle(unsigned type);
  // The all-title for 0 and -1, the name of the id otherwise; an id the
  // table does not hold (a grade 13 from the server) gives the empty text.
  static std::string getStringNameWithType(unsigned type, std::int64_t stringId);

  // Gives the drop-down panel these tables for its types 3 to 7.
  static void installPulldownFilters();
};
