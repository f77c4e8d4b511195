#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// The demo server's catalogue: reference lists, series and about thirty
// books with their answer pages, made from fixed tables (the same on every
// start, nothing read or downloaded). Immutable once made, so server threads
// share it without a lock.
namespace demo {

struct Subject {
  std::int64_t id;
  std::string name;
};

// `type`: 0 primary, 1 junior, 2 senior; 3 and 4 pair with volumes of that kind.
struct Grade {
  std::int64_t id;
  std::string name;
  int type;
};

struct Volume {
  std::int64_t id;
  std::string name;
  int type;
};

struct Edition {
  std::int64_t id;
  std::string name;
  std::string press;
  std::string alias;
};

struct Series {
  std::int64_t id;
  std::string name;
  int followers;
};

// A grade book of a textbook edition for a subject: what a pupil picks as
// the textbook the school uses. Its id encodes the three.
struct Textbook {
  std::int64_t id;
  std::int64_t editionId;
  std::int64_t subjectId;
  std::int64_t gradeId;
};

struct Person {
  std::int64_t id;
  std::string nickname;
};

// One answer set of a book. Ids are unique over both answer types.
struct Book {
  std::int64_t id;
  std::int64_t bookId;
  std::string name;
  std::int64_t seriesId;
  std::int64_t subjectId;
  std::int64_t gradeId;
  std::int64_t volumeId;
  std::int64_t editionId;
  int answerType;  // 1 an official answer, 0 one uploaded by a user
  int pages;       // 4 to 12
  std::string barcode;
  std::int64_t uploaderId;
  std::string createTime;
  int hot;  // 0 is the hottest
};

// What a search asks for; absent or -1 filters match everything.
struct Query {
  std::string text;
  std::optional<std::int64_t> seriesId;
  std::int64_t gradeId = -1;
  std::int64_t subjectId = -1;
  std::int64_t editionId = -1;
  std::int64_t volumeId = -1;
};

class Catalogue {
 public:
  Catalogue();

  const std::vector<Subject>& subjects() const { return mSubjects; }
  const std::vector<Grade>& grades() const { return mGrades; }
  const std::vector<Volume>& volumes() const { return mVolumes; }
  const std::vector<Edition>& editions() const { return mEditions; }
  const std::vector<Series>& series() const { return mSeries; }
  const std::vector<Book>& books() const { return mBooks; }

  const Book* book(std::int64_t id) const;
  const Subject* subject(std::int64_t id) const;
  const Grade* grade(std::int64_t id) const;
  const Volume* volume(std::int64_t id) const;
  const Edition* edition(std::int64_t id) const;
  const Series* seriesById(std::int64_t id) const;
  const Person* person(std::int64_t id) const;

  // In order of hotness.
  std::vector<const Book*> hotBooks() const;
  std::vector<const Book*> search(const Query& query) const;
  std::vector<const Book*> byBarcode(const std::string& barcode) const;
  std::vector<const Series*> hotSeries() const;
  std::vector<const Series*> searchSeries(const std::string& text) const;
  std::vector<const Book*> booksOfSeries(std::int64_t seriesId) const;
  // The textbooks of a subject for a school stage (0 primary, 1 junior, 2
  // senior), by edition, then grade.
  std::vector<Textbook> textbooks(std::int64_t subjectId, int stage) const;
  std::optional<Textbook> textbook(std::int64_t id) const;
  static std::string textbookFile(const Textbook& t) { return std::to_string(t.id) + ".png"; }
  // The editions of a stage with their grade books, as the edition choice reads them.
  nlohmann::json stageEditionsJson(std::int64_t subjectId, int stage) const;
  nlohmann::json textbookJson(const Textbook& t) const;

  // Book and series names the text fits, hottest first, at most `limit`.
  std::vector<std::string> suggestions(const std::string& text, std::size_t limit) const;

  // The roots under the image server of a book's pages and covers, by its
  // answer type ("/official_answer/", ...), and the file names under them.
  static std::string pageRoot(int answerType);
  static std::string pageThumbRoot(int answerType);
  static std::string coverRoot(int answerType);
  static std::string coverThumbRoot(int answerType);
  static std::string pageFile(const Book& book, int page) {
    return std::to_string(book.id) + "/" + std::to_string(page) + ".png";
  }
  static std::string coverFile(const Book& book) { return std::to_string(book.id) + ".png"; }
  static std::string headFile(std::int64_t personId) { return std::to_string(personId) + ".png"; }
  static std::string subjectLogoFile(std::int64_t subjectId) { return std::to_string(subjectId) + ".png"; }

  // Records as the application reads them.
  nlohmann::json answerJson(const Book& book, std::optional<bool> collected) const;
  nlohmann::json answerList(const std::vector<const Book*>& books,
                            const std::vector<std::int64_t>& collected) const;
  nlohmann::json pagesJson(const Book& book) const;
  nlohmann::json seriesJson(const Series& series) const;
  nlohmann::json seriesList(const std::vector<const Series*>& list) const;
  nlohmann::json gradesJson() const;
  nlohmann::json subjectsJson() const;
  nlohmann::json volumesJson() const;
  nlohmann::json editionsJson() const;
  static nlohmann::json paperTypesJson();
  nlohmann::json halfGradesJson() const;
  static nlohmann::json schoolYearsJson();
  static nlohmann::json shareInfosJson();

  // The exercise and answer lines printed on a page, made from the book and
  // the page number alone.
  struct PageText {
    std::string section;
    std::vector<std::pair<std::string, std::string>> items;  // question, answer
  };
  PageText pageText(const Book& book, int page) const;

  // True when every part of the text is found in the haystack: the text is
  // cut greedily into the longest pieces the haystack holds, each piece two
  // characters or more (a single last character may stand alone), so
  // "三年级数学" fits "数学 三年级上册".
  static bool fits(const std::string& haystack, const std::string& text);

 private:
  std::string haystack(const Book& book) const;

  std::vector<Subject> mSubjects;
  std::vector<Grade> mGrades;
  std::vector<Volume> mVolumes;
  std::vector<Edition> mEditions;
  std::vector<Series> mSeries;
  std::vector<Person> mPeople;
  std::vector<Book> mBooks;
};

// A valid EAN-13 code: the twelve digits given and their check digit.
std::string ean13(const std::string& twelveDigits);

// The code of one book that is easy to type into the code search: thirteen
// digits like every other code, but without a true check digit, which the
// code input does not ask for. The book is 单元测试卷 数学 八年级上册.
inline constexpr const char* kEasyBarcode = "9787111111111";
inline constexpr std::int64_t kEasyBarcodeBook = 1017;

}  // namespace demo
