#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/base/BaseViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TextField.h"

// "注册", the form: account, password and its confirmation, checked here and
// then by the server (101336); on success the grade choice follows, by
// class name, with the registration user in the global state. Main thread only.
class RegisterViewController : public BaseViewController, public ui::TextFieldDelegate {
  UI_CLASS(RegisterViewController, BaseViewController)

 public:
  static constexpr const char* kTitle = "注册";
  static constexpr const char* kRegisterTitle = "注册";
  static constexpr const char* kEmptyText = "请输入帐户和密码";
  static constexpr const char* kShortAccountText = "帐户长度过短";
  static constexpr const char* kShortPasswordText = "密码长度过短";
  static constexpr const char* kMismatchText = "两次输入的密码不同";

  // The checks of the form in their order; the message of the first that
  // fails, or none. Values are the trimmed ones.
  static std::optional<std::string> checkForm(const std::string& account, const std::string& password,
                                              const std::string& confirmation);

  void viewDidLoad() override;
  void backBtnClick(ui::Control* sender) override;
  void pwdTextFieldType(ui::Button& sender);
  void registerBtnClicked();
  void backBtnClicked();
  void textFieldTextDidChange();
  bool textFieldShouldReturn(ui::TextField& field) override;

  std::shared_ptr<ui::TextField> accountField() const { return accountField_.lock(); }
  std::shared_ptr<ui::TextField> pwdField() const { return pwdField_.lock(); }
  std::shared_ptr<ui::TextField> confirmField() const { return confirmField_.lock(); }
  std::shared_ptr<ui::Button> confirmButton() const { return confirmButton_.lock(); }

 private:
  std::shared_ptr<ui::TextField> makeField(const ui::Rect& frame, const std::string& placeholder,
                                           const std::string& leftImage, bool secure);

  std::weak_ptr<ui::TextField> accountField_;
  std::weak_ptr<ui::TextField> pwdField_;
  std::weak_ptr<ui::TextField> confirmField_;
  std::weak_ptr<ui::Button> confirmButton_;
  std::weak_ptr<ui::Button> pwdEye_;
  std::weak_ptr<ui::Button> confirmEye_;
  std::vector<fnd::ObserverRegistration> observers_;
};
