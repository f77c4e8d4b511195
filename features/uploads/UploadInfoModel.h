#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "models/community/UserAccounts.h"

// The choices of one upload form, by the ids the server knows. kNotChosen
// means nothing is chosen; any other id (0 and negative ones too) counts. A
// name never set is looked up in the global state's reference lists when
// read; a name set wins. Main thread only.
class UploadInfoModel {
 public:
  static constexpr std::int64_t kNotChosen = -999;

  static bool hasId(std::int64_t id) { return id != kNotChosen; }

  std::int64_t gradeID() const { return gradeID_; }
  void setGradeID(std::int64_t id) { gradeID_ = id; }
  std::int64_t subjectID() const { return subjectID_; }
  void setSubjectID(std::int64_t id) { subjectID_ = id; }
  std::int64_t schoolYearID() const { return schoolYearID_; }
  void setSchoolYearID(std::int64_t id) { schoolYearID_ = id; }
  std::int64_t volumesID() const { return volumesID_; }
  void setVolumesID(std::int64_t id) { volumesID_ = id; }
  std::int64_t bookVersionID() const { return bookVersionID_; }
  void setBookVersionID(std::int64_t id) { bookVersionID_ = id; }
  std::int64_t paperTypeID() const { return paperTypeID_; }
  void setPaperTypeID(std::int64_t id) { paperTypeID_ = id; }
  std::int64_t halfGradeID() const { return halfGradeID_; }
  void setHalfGradeID(std::int64_t id) { halfGradeID_ = id; }
  std::int64_t halfGradeType() const { return halfGradeType_; }
  void setHalfGradeType(std::int64_t type) { halfGradeType_ = type; }

  // The chosen names: set, else looked up by id, else none.
  std::optional<std::string> grade() const;
  std::optional<std::string> subject() const;
  std::optional<std::string> schoolYear() const;
  std::optional<std::string> bookVersion() const;
  std::optional<std::string> paperType() const;
  std::optional<std::string> halfGrade() const;
  // Set, else "上" for term 1, "下" for 2, empty for anything else.
  std::string volumes() const;

  void setGrade(std::optional<std::string> name) { grade_ = std::move(name); }
  void setSubject(std::optional<std::string> name) { subject_ = std::move(name); }
  void setSchoolYear(std::optional<std::string> name) { schoolYear_ = std::move(name); }
  void setVolumes(std::optional<std::string> name) { volumes_ = std::move(name); }
  void setBookVersion(std::optional<std::string> name) { bookVersion_ = std::move(name); }
  void setPaperType(std::optional<std::string> name) { paperType_ = std::move(name); }
  void setHalfGrade(std::optional<std::string> name) { halfGrade_ = std::move(name); }
  // The half grade's id, its name looked up again.
  void resetHalfGrade(std::int64_t id) {
    halfGradeID_ = id;
    halfGrade_.reset();
  }

  const std::optional<std::string>& version() const { return version_; }
  void setVersion(std::optional<std::string> version) { version_ = std::move(version); }

  const std::shared_ptr<TqnRegisterInfo>& areaInfo() const { return areaInfo_; }
  void setAreaInfo(std::shared_ptr<TqnRegisterInfo> info) { areaInfo_ = std::move(info); }

 private:
  std::int64_t gradeID_ = kNotChosen;
  std::int64_t subjectID_ = kNotChosen;
  std::int64_t schoolYearID_ = kNotChosen;
  std::int64_t volumesID_ = 1;
  std::int64_t bookVersionID_ = kNotChosen;
  std::int64_t paperTypeID_ = kNotChosen;
  std::int64_t halfGradeID_ = kNotChosen;
  std::optional<std::string> grade_;
  std::optional<std::string> subject_;
  std::optional<std::string> schoolYear_;
  std::optional<std::string> volumes_;
  std::optional<std::string> bookVersion_;
  std::optional<std::string> paperType_;
  std::optional<std::string> halfGrade_;
  std::optional<std::string> version_;
  std::shared_ptr<TqnRegisterInfo> areaInfo_;
  std::int64_t halfGradeType_ = 0;
};
