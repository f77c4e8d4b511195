/*
 * Reads one JSON text, the built-in sample or the file named on the command line, turns it into a
 * generic model and prints it in two forms. The exit code is 0 on success, 1 when the file cannot
 * be read or a QException is thrown, and 2 for too many arguments.
 */
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "framework/base/QException.h"
#include "framework/model/AQBaseModel.h"
#include "framework/model/QJSONDeserializer.h"

namespace {

constexpr const char* kSample =
    R"({"id": 3355, "book_id": 64676401, "name": "数学 七年级 上册", "price": 12.5, "isFree": false,)"
    R"( "subAnswerPathList": ["p1.jpg", "p2.jpg"], "user": {"user_id": 7, "nickname": "小明"}})";

}  // namespace

// tqn [file.json]: reads the JSON text into a generic model and prints the
// model's description and the text written back from it.
int main(int argc, char** argv) {
  std::cout << "界面尚未构建。/ The screens are not built yet.\n";
  if (argc > 2) {
    std::cerr << "usage: tqn [file.json]\n";
    return 2;
  }

  std::string text = kSample;
  if (argc == 2) {
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream content;
    // An empty file ends here too: inserting a stream buffer that yields no characters sets the
    // fail bit.
    if (!in || !(content << in.rdbuf())) {
      std::cerr << "tqn: cannot read " << argv[1] << '\n';
      return 1;
    }
    text = content.str();
  }

  try {
    const auto& json = QJSONSerializeFactory::getInstance();
    const QModelPtr model = json.deserialize(text);
    std::cout << "description: " << model->description() << '\n';
    std::cout << "JSON: " << json.serialize(*model) << '\n';
  } catch (const QException& e) {
    std::cerr << "tqn: " << e.name() << ": " << e.reason() << '\n';
    return 1;
  }
  return 0;
}
