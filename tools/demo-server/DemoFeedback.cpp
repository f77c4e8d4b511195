#include "tools/demo-server/DemoFeedback.h"

#include <string>

namespace demo {

namespace {

using nlohmann::json;
using peer::AppReply;
using peer::AppRequest;

std::int64_t intArg(const AppRequest& r, std::size_t position, std::int64_t fallback) {
  const json& req = r.reqJson;
  if (!req.is_object() || !req.contains("args") || !req["args"].is_array() || req["args"].size() <= position) {
    return fallback;
  }
  const json& value = req["args"][position];
  return value.is_number_integer() ? value.get<std::int64_t>() : fallback;
}

json option(std::int64_t id, const char* text, std::int64_t count) {
  return {{"id", id}, {"question_answer", text}, {"question_naire_id", 1}, {"question_num", count}};
}

json advice(std::int64_t id, const std::string& text, const std::string& reply, const char* name, int replies) {
  return {{"id", id},    {"advice", text},     {"uid", 20000 + id}, {"time", "2026-12-0" + std::to_string(1 + id % 9) + " 10:20"},
          {"reply", reply}, {"user_name", name}, {"count_number", replies}};
}

const json& answered() {
  static const json list = [] {
    const char* texts[][2] = {
        {"希望答案能按页码跳转", "已经在阅读页加上了页码选择"},
        {"英语书的听力原文能不能也放上来", "正在整理，下个版本上线"},
        {"找不到我们学校用的练习册", "可以在首页上传，审核后就能看到"},
        {"翻译能不能多给几次", "登录后每天可以翻译更多字数"},
        {"夜间看答案太亮了", "已记录，会尽快加入护眼模式"},
    };
    const char* names[] = {"小明", "学霸小林", "小红", "阿杰", "同学甲"};
    json all = json::array();
    for (int i = 0; i < 25; ++i) {
      all.push_back(advice(i + 1, texts[i % 5][0], texts[i % 5][1], names[i % 5], i % 4));
    }
    return all;
  }();
  return list;
}

json pageOf(const json& all, std::int64_t num, std::int64_t page) {
  json out = json::array();
  for (std::int64_t i = page * num; i >= 0 && i < static_cast<std::int64_t>(all.size()) && i < (page + 1) * num; ++i) {
    out.push_back(all[static_cast<std::size_t>(i)]);
  }
  return out;
}

json repliesOf(std::int64_t thread) {
  json list = json::array();
  const char* texts[] = {"我也遇到了同样的问题", "同意楼上", "谢谢回复，问题解决了"};
  for (int i = 0; i < static_cast<int>(thread % 4); ++i) {
    list.push_back(advice(1000 + thread * 10 + i, texts[i % 3], "", "同学", 0));
  }
  return list;
}

}  // namespace

AppReply questionnaire(Context&, const AppRequest& r) {
  const json& req = r.reqJson;
  const json record = req.is_object() && req.contains("args") && req["args"].is_array() && !req["args"].empty()
                          ? req["args"][0]
                          : json::object();
  // A submission (one question's record) is accepted; a load has question -1.
  if (record.is_object() && record.value("question_id", std::int64_t{-1}) != -1) return AppReply::success();
  json list = json::array({
      {{"id", 1}, {"question_name", "你平时用什么方式查答案？"}, {"question_flag", 0}, {"answer_id", "0"},
       {"questionNaireAnswerList", json::array({option(11, "拍照搜索", 12), option(12, "扫码搜索", 30), option(13, "输入书名", 8)})}},
      {{"id", 2}, {"question_name", "你希望增加哪些功能？（可多选）"}, {"question_flag", 1}, {"answer_id", ""},
       {"questionNaireAnswerList", json::array({option(21, "听力原文", 20), option(22, "错题本", 15), option(23, "护眼模式", 9), option(24, "学习计划", 4)})}},
  });
  return AppReply::success(json::array({list}));
}

AppReply adviceList(Context&, const AppRequest& r) {
  const std::int64_t num = intArg(r, 0, 20), page = intArg(r, 1, 0);
  json results = json::array({pageOf(answered(), num, page)});
  if (page == 0) {
    results.push_back(nullptr);
    results.push_back("参与问卷调查，帮我们做得更好");
  }
  return AppReply::success(results);
}

AppReply adviceThread(Context&, const AppRequest& r) {
  const std::int64_t thread = intArg(r, 0, 0), page = intArg(r, 2, 0);
  return AppReply::success(json::array({page == 0 ? repliesOf(thread) : json::array(), 5 + thread % 7, thread % 3, 0, false}));
}

AppReply adviceReplies(Context&, const AppRequest&) { return AppReply::success(json::array({json::array()})); }

AppReply myAdvice(Context&, const AppRequest& r) {
  if (intArg(r, 2, 0) > 0) return AppReply::success(json::array({json::array()}));
  json mine = json::array({{{"id", 1}, {"time", "2026-12-01 08:00"}, {"advice", "希望答案能按页码跳转"}, {"count_number", 2}, {"source_type", 0}},
                           {{"id", 2}, {"time", "2026-12-02 19:30"}, {"advice", "同意楼上"}, {"count_number", 0}, {"source_type", 1}}});
  return AppReply::success(json::array({mine}));
}

AppReply collectedAdvice(Context&, const AppRequest& r) {
  return AppReply::success(json::array({intArg(r, 2, 0) == 0 ? pageOf(answered(), 3, 0) : json::array()}));
}

AppReply topAdvice(Context&, const AppRequest&) { return AppReply::success(json::array({pageOf(answered(), 2, 1)})); }

}  // namespace demo
