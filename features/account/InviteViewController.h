#pragma once

#include <memory>

#include "app/base/BaseViewController.h"
#include "framework/Request/QCommContext.h"
#include "platform/ui/Button.h"

// The registration-finished page ("注册成功", "完成注册"): it sends the
// registration user with the grade, area and school chosen (101319), signs
// the new user in, stores the welcome message and, when the server's
// configuration asks for it, offers recommended answers. Main thread only.
class InviteViewController : public BaseViewController {
  UI_CLASS(InviteViewController, BaseViewController)

 public:
  static constexpr const char* kTitle = "注册";
  static constexpr const char* kCaption = "注册成功";
  static constexpr const char* kConfirmTitle = "完成注册";
  static constexpr const char* kFailedText = "注册失败,请稍后重试";
  static constexpr const char* kWelcomeText =
      "vavuv,轻松找到你今天的作业答案! 这里有你想要的的全部答案哦~ "
      "各省上万本的教材及练习册后面的答案都在这里!        欢迎加入！！";

  void viewDidLoad() override;
  void confirmMethod();
  void answerRecommendListRequest();

  std::shared_ptr<ui::Button> confirmBtn() const { return confirmBtn_; }

 private:
  void createView();
  void registerSucceeded(const QReqResultContext& context);

  std::shared_ptr<ui::Button> confirmBtn_;
};
