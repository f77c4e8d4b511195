#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/base/BaseViewController.h"
#include "framework/model/AQBaseModel.h"
#include "models/book/ZoneAnswers.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

// The one registry that makes screens by class name: the tab bar's tabs,
// the login gate and every screen that opens another it does not include,
// and the few views made the same way (the share pickers). A screen not
// built yet is a placeholder under its class name, so the class-name rules
// (isKindOf, page names, the tab screens' bar buttons) already hold for it.
//
// Names are registered through the interface layer's class registry, so code
// of that layer that makes controllers by name finds them too. Main thread only.
class ScreenRegistry {
 public:
  using Factory = std::function<std::shared_ptr<ui::ViewController>()>;
  using ViewFactory = std::function<std::shared_ptr<ui::View>()>;

  // The class names of the screens that are placeholders for now.
  static const std::vector<std::string>& placeholderNames();

  // Registers the application's screens and placeholders, each unless its
  // name already has a factory (a test's own); later calls do nothing.
  // create() calls it first.
  static void registerScreens();

  // Replaces whatever the name made before.
  static void registerScreen(const std::string& name, Factory factory);
  template <class T>
  static void registerScreen() {
    registerScreen(std::string(T::kClassName), [] { return std::make_shared<T>(); });
  }
  static void registerView(const std::string& name, ViewFactory factory);

  static bool isRegistered(std::string_view name);
  // A new screen of the class registered under the name; null (and a log
  // line) for a name nobody registered.
  static std::shared_ptr<ui::ViewController> create(std::string_view name);
  template <class T>
  static std::shared_ptr<T> create(std::string_view name) {
    return std::dynamic_pointer_cast<T>(create(name));
  }
  // The same for views; T may be an interface the view answers.
  static std::shared_ptr<ui::View> createView(std::string_view name);
  template <class T>
  static std::shared_ptr<T> createView(std::string_view name) {
    return std::dynamic_pointer_cast<T>(createView(name));
  }
};

// What the side menu tells the screens it opens by name. The screens that
// have the property answer these; placeholders keep what they were told.
class ScreenFromSideBar {
 public:
  virtual ~ScreenFromSideBar() = default;
  // `fromSideBar` of MyBookVersionViewController.
  virtual void setFromSideBar(bool fromSideBar) = 0;
  virtual bool fromSideBar() const = 0;
};

class ScreenFromLeftViewController {
 public:
  virtual ~ScreenFromLeftViewController() = default;
  // `fromLeftViewController` of UserDetailViewController.
  virtual void setFromLeftViewController(bool fromLeft) = 0;
  virtual bool fromLeftViewController() const = 0;
};

// What the reader and the zone lists tell the page-upload screen
// (UploadImagesViewController) they open by name: the answer or paper to add
// pages to, and whether pages are added to an existing one.
class ScreenWithUploadModel {
 public:
  virtual ~ScreenWithUploadModel() = default;
  virtual QModelPtr uploadModel() const = 0;
  virtual void setUploadModel(QModelPtr model) = 0;
  virtual bool isContinueAdd() const = 0;
  virtual void setIsContinueAdd(bool isContinueAdd) = 0;
};

// What the profile tells a school's page (SelectSchoolYardViewController,
// `setSchoolID:`) before it pushes it.
class ScreenWithSchoolID {
 public:
  virtual ~ScreenWithSchoolID() = default;
  virtual void setSchoolID(std::int64_t schoolId) = 0;
  virtual std::int64_t schoolID() const = 0;
};

// What the registration-finished page tells the recommended answers
// (`dataSource`) before it pushes them.
class RecommendAnswersScreen {
 public:
  virtual ~RecommendAnswersScreen() = default;
  virtual void setDataSource(std::shared_ptr<ZoneSelfAnswerList> list) = 0;
  virtual std::shared_ptr<ZoneSelfAnswerList> dataSource() const = 0;
};

// Stands for a screen that is not built yet: a screen of the base its class
// will have, whose class name is the one it stands for (page analytics,
// isKindOf, the tab screens' bar buttons) and which shows that name, in its
// bar or, where the bar shows something else, on the page.
template <class Base>
class PlaceholderScreen : public Base,
                          public ScreenFromSideBar,
                          public ScreenFromLeftViewController,
                          public ScreenWithUploadModel,
                          public ScreenWithSchoolID {
 public:
  static constexpr std::string_view kClassName = "PlaceholderViewController";

  explicit PlaceholderScreen(std::string className) : name_(std::move(className)) { this->setTitle(name_); }

  std::string_view className() const override { return name_; }
  bool isKindOf(std::string_view name) const override {
    return name == name_ || name == kClassName || Base::isKindOf(name);
  }
  using Base::isKindOf;

  void viewDidLoad() override {
    Base::viewDidLoad();
    const auto& bar = this->titleLabel();
    if (bar && bar->text() == name_) return;
    const auto size = this->view()->bounds().size;
    nameLabel_ = std::make_shared<ui::Label>(ui::Rect{0, size.height / 2 - 15, size.width, 30});
    nameLabel_->setText(name_);
    nameLabel_->setTextColor(ui::Color::hex(0x999999));
    nameLabel_->setFont(ui::Font::systemFont(14));
    nameLabel_->setTextAlignment(ui::TextAlignment::Center);
    this->view()->addSubview(nameLabel_);
  }
  void viewDidLayoutSubviews() override {
    Base::viewDidLayoutSubviews();
    if (nameLabel_) this->view()->bringSubviewToFront(nameLabel_);
  }

  void setFromSideBar(bool fromSideBar) override { fromSideBar_ = fromSideBar; }
  bool fromSideBar() const override { return fromSideBar_; }
  void setFromLeftViewController(bool fromLeft) override { fromLeftViewController_ = fromLeft; }
  bool fromLeftViewController() const override { return fromLeftViewController_; }
  QModelPtr uploadModel() const override { return uploadModel_; }
  void setUploadModel(QModelPtr model) override { uploadModel_ = std::move(model); }
  bool isContinueAdd() const override { return isContinueAdd_; }
  void setIsContinueAdd(bool isContinueAdd) override { isContinueAdd_ = isContinueAdd; }
  void setSchoolID(std::int64_t schoolId) override { schoolId_ = schoolId; }
  std::int64_t schoolID() const override { return schoolId_; }

 private:
  std::string name_;
  std::shared_ptr<ui::Label> nameLabel_;
  bool fromSideBar_ = false;
  bool fromLeftViewController_ = false;
  QModelPtr uploadModel_;
  bool isContinueAdd_ = false;
  std::int64_t schoolId_ = 0;
};

using PlaceholderViewController = PlaceholderScreen<BaseViewController>;
