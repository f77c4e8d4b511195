/*
 * Pins the JSON text of request and reply envelopes and of the file sets inside them, and how they
 * answer when a field is missing. Requests are built through QCommUtil and compared as whole
 * strings, so member order and left-out members count as much as values. Replies are parsed from
 * text, queried, and in some tests written again to show what survives the trip. Further tests
 * cover the responses made locally from a request and the defaults of the configuration keys.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "framework/Request/QCommConfig.h"
#include "framework/Request/QCommUtil.h"
#include "framework/model/QJSONDeserializer.h"
#include "tests/peer/TempDir.h"
#include "tests/support/Json.h"

namespace envelopes_test {

// Makes a file of exactly size bytes, since its length is what the envelopes report. The unnamed
// stream is closed before the path is returned, so the full length can be seen by then.
std::string writeFile(const peer::TempDir& dir, const std::string& name, std::size_t size) {
  const std::string path = (dir.path() / name).string();
  std::ofstream(path, std::ios::binary) << std::string(size, 'x');
  return path;
}

TEST(QReqData, RequestTexts) {
  peer::TempDir dir;
  const std::string answer = writeFile(dir, "answer.bin", 20480);
  struct Case {
    const char* name;
    std::function<std::shared_ptr<QReqData>()> make;
    const char* text;
  };
  // A null builder leaves "args" out, while an empty one writes "args":[]; an empty file set
  // likewise writes "files":{}. The requests are serialized after the lambdas have returned, so
  // they must not depend on the builder, which is gone by then.
  const Case cases[] = {
      {"empty builder",
       [] {
         QArgsBuilder builder;
         return QCommUtil::createReqDataWithProtocol(101, &builder);
       },
       R"({"protocol":101,"type":0,"args":[]})"},
      {"no builder", [] { return QCommUtil::createReqDataWithProtocol(101, nullptr); },
       R"({"protocol":101,"type":0})"},
      {"channel",
       [] {
         auto req = QCommUtil::createReqDataWithProtocol(101, nullptr);
         req->setChannel(2);
         return req;
       },
       R"({"protocol":101,"channel":2,"type":0})"},
      {"empty file set",
       [] {
         QArgsBuilder builder;
         auto req = QCommUtil::createReqDataWithProtocol(101, &builder);
         req->setFiles(std::make_shared<QFilesData>());
         return req;
       },
       R"({"protocol":101,"type":0,"args":[],"files":{}})"},
      {"arguments and a file",
       [&] {
         QArgsBuilder builder;
         builder.addInt(3).addString("x");
         auto req = QCommUtil::createReqDataWithProtocol(110001, &builder);
         auto files = std::make_shared<QFilesData>();
         // Just the length goes into the JSON text, here 20480; the path stays on this side.
         files->addKeyPath("answer", answer);
         req->setFiles(files);
         return req;
       },
       R"({"protocol":110001,"type":0,"args":[3,"x"],"files":{"answer":{"length":20480}}})"},
  };
  for (const Case& c : cases) EXPECT_EQ(json().serialize(*c.make()), c.text) << c.name;
}

TEST(QReqData, AbsentFieldsRaiseNamingTheKey) {
  const auto req = QCommUtil::createReqDataWithProtocol(101, nullptr);
  // Caught by hand because EXPECT_THROW checks the type alone and would not let the key be read.
  try {
    req->getArgs();
    FAIL() << "getArgs did not raise";
  } catch (const QModelAccessException& e) {
    EXPECT_EQ(e.getAccessKey(), "args");
  }
  EXPECT_THROW(req->getChannel(), QModelAccessException);
  EXPECT_THROW(req->getTag(), QModelAccessException);
  // The count includes absent fields: this request writes only protocol and type, yet it gives 6.
  EXPECT_EQ(req->getMemberCount(), 6);
}

TEST(QFilesData, KeysKeepTheirFirstPlaceAndTheLastEntry) {
  peer::TempDir dir;
  auto files = std::make_shared<QFilesData>();
  // The second "a" takes over the entry but not the position: its length is 3, from a2, and it
  // still comes before "b". A path with no file behind it stays with length 0, whereas a null path
  // or null file adds no entry, which leaves three members.
  files->addKeyPath("a", writeFile(dir, "a1", 1))
      .addKeyPath("b", writeFile(dir, "b", 2))
      .addKeyPath("a", writeFile(dir, "a2", 3))
      .addKeyPath("missing", (dir.path() / "none").string())
      .addKeyPath("nil", std::nullopt)
      .addKey("nofile", std::optional<QFile>());
  EXPECT_EQ(json().serialize(*files), R"({"a":{"length":3},"b":{"length":2},"missing":{"length":0}})");
  EXPECT_EQ(files->getMemberCount(), 3);
  EXPECT_FALSE(files->hasKey("nil"));
  // Stops the test here on null, because the next line dereferences the file.
  ASSERT_NE(QFilesData::getFile(*files->getWithKey("a")), nullptr);
  EXPECT_EQ(QFilesData::getFile(*files->getWithKey("a"))->getPath(), (dir.path() / "a2").string());
  EXPECT_EQ(files->getWithKey("zzz"), nullptr);
}

TEST(QRespData, ReadsReplies) {
  const auto ok = json().deserializeAs<QRespData>(R"({"code":1})");
  EXPECT_TRUE(QCommUtil::isSucceed(*ok));
  EXPECT_FALSE(ok->hasArgs());

  const auto failed = json().deserializeAs<QRespData>(R"({"code":5002,"description":"忙"})");
  EXPECT_FALSE(QCommUtil::isSucceed(*failed));
  EXPECT_EQ(failed->getDescription(), "忙");

  // A reply without a code counts neither as success nor as failure: asking raises, so a caller
  // has to be ready for the exception.
  const auto noCode = json().deserializeAs<QRespData>(R"({"description":"x"})");
  EXPECT_THROW(QCommUtil::isSucceed(*noCode), QModelAccessException);

  // Undeclared members are kept and written back after the declared ones.
  const auto extra = json().deserializeAs<QRespData>(
      R"({"extra":[1],"description":"d","code":1,"args":[2],"files":{"f":{"length":9}},"tag":null})");
  // The declared members come out in their declared order, not in the order read, and the null tag
  // is dropped.
  EXPECT_EQ(json().serialize(*extra),
            R"({"args":[2],"files":{"f":{"length":9}},"code":1,"description":"d","extra":[1]})");
  EXPECT_EQ(extra->getFiles()->getWithKey("f")->getLength(), 9);
  // A file described by a reply has a length but no local file, so getFile must be checked for
  // null.
  EXPECT_EQ(QFilesData::getFile(*extra->getFiles()->getWithKey("f")), nullptr);
}

TEST(QCommUtil, LocalResponsesCarryOnlyTheTag) {
  auto req = QCommUtil::createReqDataWithProtocol(7, nullptr);
  req->setTag("t1");
  req->setChannel(3);
  // Protocol 7 and channel 3 of the request do not reach the response; the tag does, and the type
  // becomes 1.
  EXPECT_EQ(
      json().serialize(*QCommUtil::createRespDataWithReqData(req.get(), -5004, "发生IO异常:x", nullptr)),
      R"({"tag":"t1","type":1,"code":-5004,"description":"发生IO异常:x"})");
  QArgsBuilder builder;
  builder.addInt(4);
  // With no request there is no tag to copy, so the member is left out.
  EXPECT_EQ(json().serialize(*QCommUtil::createSucceedRespDataWithReqData(nullptr, &builder)),
            R"({"type":1,"args":[4],"code":1})");
  EXPECT_EQ(json().serialize(*QCommUtil::createEmptySucceedRespDataWithReqData(req.get())),
            R"({"tag":"t1","type":1,"code":1})");
}

TEST(QCommConfig, Defaults) {
  // Nothing is put into the bag, so the values below come from the keys themselves.
  const QParams bag;
  EXPECT_EQ(*bag.getAs<std::string>(QCommConfig::CHARSET()), "UTF-8");
  EXPECT_EQ(*bag.getAs<std::int64_t>(QCommConfig::HEARTBEAT_INTERVAL()), 30);
  EXPECT_EQ(*bag.getAs<std::int64_t>(QCommConfig::REQUEST_TIME_OUT()), 5);
  EXPECT_EQ(*bag.getAs<std::shared_ptr<const IQSerializeFactory>>(QCommConfig::SERIALIZE_FACTORY()),
            IQSerializeFactory::json());
}

TEST(QRespData, AKeyReachesAFieldOnlyThroughItsKeyMark) {
  // "" hashes to 0, "\u0001" to 1 and "\u0003" to 3: the indices of
  // "protocol", "channel" and "type". They are unknown keys, kept as read.
  const std::string text = R"({"":5,"\u0001":2,"\u0003":1,"code":1})";
  auto resp = json().deserializeAs<QRespData>(text);
  EXPECT_FALSE(resp->hasProtocol());
  EXPECT_FALSE(resp->hasChannel());
  EXPECT_FALSE(resp->hasType());
  EXPECT_EQ(resp->getCode(), 1);
  // Four members were read, but code went to its declared field, so three are counted here.
  EXPECT_EQ(resp->getGettersSize(), 3u);
  EXPECT_EQ(json().serialize(*resp), R"({"code":1,"":5,"\u0001":2,"\u0003":1})");
}

}  // namespace envelopes_test
