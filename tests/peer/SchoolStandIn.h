#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/peer/AppServer.h"

// The schools' side of the application's servers: the provinces (101314,
// the last one "港澳台"), cities (101315) and counties (101316), the school
// search (101568, on the search path, filtered by province, city, dist, type
// and name, in pages), a school's page (120001), a part's campus photos
// (120003, newest first, paged after the last id), a photo's likers (120004),
// likes (120005), reports (120006) and photo uploads (120002, multipart with
// "school_campus"). The data are made by the test or the demo server; the
// identity check of AppServer runs before these. Any thread.
namespace peer {

struct SchoolData {
  nlohmann::json provinces = nlohmann::json::array();          // {id, name, type}
  std::map<std::int64_t, nlohmann::json> cities;               // by province id: [{id, name, parent_id, type}]
  std::map<std::int64_t, nlohmann::json> counties;             // by city id: [{id, name, parent_id}]
  nlohmann::json schools = nlohmann::json::array();            // {id, school_name, province, city, dist, type, stu_num}
  std::map<std::int64_t, nlohmann::json> parts;                // by school id: [{id, campus, campus_icon, campus_top}]
  // Photos by school and part, oldest first: {id, user_id, nickname, head?, campus_photo, campus_photo_thumb,
  // praise_num?, create_time}.
  std::map<std::pair<std::int64_t, std::int64_t>, nlohmann::json> photos;
  std::map<std::int64_t, std::vector<nlohmann::json>> likers;  // by photo id: users {id, head_portrait}
};

// A small world for tests: provinces 北京市 (1), 江苏省 (10), 广东省 (19) and
// 港澳台 (34); 北京市 has the city 北京市 (34, type 1); 江苏省 南京市 (120,
// type 0, counties 玄武区 1201 and 鼓楼区 1202) and 苏州市 (121, type 0);
// 广东省 广州市 (230, type 0, county 天河区 2301) and 深圳市 (231, type 1).
// Schools of every stage in 玄武区 and 北京市; 25 primary schools in 天河区
// (two pages); school 88 has four parts, 89 three, 90 none.
SchoolData schoolTestData();

class SchoolStandIn {
 public:
  static constexpr std::int64_t kCodeBadRequest = 400;
  static constexpr std::int64_t kCodeNotFound = 404;

  explicit SchoolStandIn(SchoolData data = schoolTestData());

  // Modes: 120004 answers without "praiseUserList" (and the photo without
  // "praise_num"); the next request of an action fails with this code.
  void setDetailWithoutLikers(bool on);
  void failNext(std::int64_t protocol, std::int64_t code = 500);
  // Where the bytes of 120002 go (the image server's folders, say): the
  // photo's and the thumbnail's file names and the bytes.
  void setPhotoStore(std::function<void(const std::string& name, const std::string& bytes)> store);

  std::vector<std::int64_t> likersOf(std::int64_t photoId) const;
  std::vector<nlohmann::json> reports() const;
  std::vector<nlohmann::json> uploads() const;
  std::size_t photoCount(std::int64_t schoolId, std::int64_t campusId) const;

  AppReply provinces(const AppRequest& request);
  AppReply cities(const AppRequest& request);
  AppReply counties(const AppRequest& request);
  AppReply schools(const AppRequest& request);
  AppReply school(const AppRequest& request);
  AppReply upload(const AppRequest& request);
  AppReply photos(const AppRequest& request);
  AppReply detail(const AppRequest& request);
  AppReply praise(const AppRequest& request);
  AppReply report(const AppRequest& request);

  // Every action above with its number, for AppServer::addAction or a wrapper of it.
  void install(const std::function<void(std::int64_t, AppServer::Action)>& add);
  void install(AppServer& server);

 private:
  std::optional<AppReply> failure(std::int64_t protocol);  // under mMutex

  mutable std::mutex mMutex;
  SchoolData mData;
  bool mWithoutLikers = false;
  std::map<std::int64_t, std::int64_t> mFailNext;
  std::function<void(const std::string&, const std::string&)> mPhotoStore;
  std::vector<nlohmann::json> mReports;
  std::vector<nlohmann::json> mUploads;
  std::int64_t mNextPhotoId = 90001;
};

}  // namespace peer
