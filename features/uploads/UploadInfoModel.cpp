/*
 * Resolves the names behind an upload form's chosen ids. Six getters share one helper, which gets
 * the stored name, the id and the global-state lookup to call; the term's name is worked out here
 * from 1 or 2 instead. Nothing looked up is stored, so while no name was set, a changed id shows
 * at the next read.
 */
#include "features/uploads/UploadInfoModel.h"

#include "app/base/BaseViewController.h"
#include "services/state/TqnGlobalData.h"

namespace {

using Lookup = std::string (TqnGlobalData::*)(std::int64_t) const;

std::optional<std::string> nameOf(const std::optional<std::string>& set, std::int64_t id, Lookup lookup) {
  if (set) return set;
  if (!UploadInfoModel::hasId(id)) return std::nullopt;
  const auto global = BaseViewController::globalData();
  // An id without a global state gives an empty string, not nullopt, so callers should test for a
  // non-empty name.
  return global ? ((*global).*lookup)(id) : std::string();
}

}  // namespace

std::optional<std::string> UploadInfoModel::grade() const {
  return nameOf(grade_, gradeID_, &TqnGlobalData::getGradeWithId);
}
std::optional<std::string> UploadInfoModel::subject() const {
  return nameOf(subject_, subjectID_, &TqnGlobalData::getSubjectWithId);
}
std::optional<std::string> UploadInfoModel::schoolYear() const {
  return nameOf(schoolYear_, schoolYearID_, &TqnGlobalData::getSchoolYearWithId);
}
std::optional<std::string> UploadInfoModel::bookVersion() const {
  return nameOf(bookVersion_, bookVersionID_, &TqnGlobalData::getBookVersionWithId);
}
std::optional<std::string> UploadInfoModel::paperType() const {
  return nameOf(paperType_, paperTypeID_, &TqnGlobalData::getPaperTypeWithId);
}
std::optional<std::string> UploadInfoModel::halfGrade() const {
  return nameOf(halfGrade_, halfGradeID_, &TqnGlobalData::getHalfGradeWithId);
}

std::string UploadInfoModel::volumes() const {
  if (volumes_) return *volumes_;
  if (volumesID_ == 1) return "上";
  if (volumesID_ == 2) return "下";
  return "";
}
