#pragma once

#include <memory>
#include <string>

#include "models/community/WritingArticles.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class CompositionDetailViewController;

// The upper part of a composition's page: title, subtitle, the text (its
// HTML read into styled text; nothing is fetched), the source note and the
// praise and tread buttons, laid out to the height of its content, with an
// optional view below (the comment count bar). It reads its screen's record
// and kind, and sends praise and tread for the three families of texts: a
// Chinese composition, a writing skill or material, an English text.
// Main thread only.
class CompositionDetailView : public ui::View {
  UI_CLASS(CompositionDetailView, View)

 public:
  static constexpr const char* kZanTitle = "赞一下";
  static constexpr const char* kCaiTitle = "踩一下";
  static constexpr const char* kFromTitle = "本作文来源于网络";
  // What the text's HTML is read after.
  static constexpr const char* kContentPrefix = "<font size=\"4\" color=\"#333333\"/font>";

  // `initWithWidth:viewController:`: builds and fills the view at once.
  CompositionDetailView(double width, const std::shared_ptr<CompositionDetailViewController>& viewController);

  void setDataSource();
  void updateFrame();
  // Files the state under the screen's family and shows it.
  void setZanModel(const QModelPtr& model);
  void setArticleZanModel(std::shared_ptr<TqnArticleAction> model);
  void setSkillZanModel(std::shared_ptr<TqnArticleSkillAction> model);
  void setEnglishZanModel(std::shared_ptr<TqnArticleEnglishAction> model);
  void setSelectedBtn(const std::shared_ptr<ui::Button>& button);
  void setExtraView(const std::shared_ptr<ui::View>& view);
  void setupExtraViewFrame();
  void buttonClick(ui::Button& sender);

  std::shared_ptr<CompositionDetailViewController> viewController() const { return viewController_.lock(); }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& subtitleLabel() const { return subtitleLabel_; }
  const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }
  const std::shared_ptr<ui::Button>& fromBtn() const { return fromBtn_; }
  const std::shared_ptr<ui::Button>& zanBtn() const { return zanBtn_; }
  const std::shared_ptr<ui::Button>& caiBtn() const { return caiBtn_; }
  std::shared_ptr<ui::Button> selectedBtn() const { return selectedBtn_.lock(); }
  const std::shared_ptr<TqnArticleAction>& articleZanModel() const { return articleZanModel_; }
  const std::shared_ptr<TqnArticleSkillAction>& skillZanModel() const { return skillZanModel_; }
  const std::shared_ptr<TqnArticleEnglishAction>& englishZanModel() const { return englishZanModel_; }
  const std::shared_ptr<ui::View>& extraView() const { return extraView_; }

 private:
  std::shared_ptr<ui::Button> createZanCaiBtnWithTitle(const std::string& title, const std::string& imageN,
                                                       const std::string& imageS);
  void articleZanOrCaiRequestWithSender(int tag);
  void skillZanOrCaiRequestWithSender(int tag);
  void articleEnglishZanOrCaiRequestWithSender(int tag);
  // Shows two counts and the own action (0 none, 1 praise, 2 tread).
  void showState(std::int64_t praise, std::int64_t tread, std::int64_t own);

  std::weak_ptr<CompositionDetailViewController> viewController_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> subtitleLabel_;
  std::shared_ptr<ui::Label> contentLabel_;
  std::shared_ptr<ui::Button> fromBtn_;
  std::shared_ptr<ui::Button> zanBtn_;
  std::shared_ptr<ui::Button> caiBtn_;
  std::weak_ptr<ui::Button> selectedBtn_;
  std::shared_ptr<TqnArticleAction> articleZanModel_;
  std::shared_ptr<TqnArticleSkillAction> skillZanModel_;
  std::shared_ptr<TqnArticleEnglishAction> englishZanModel_;
  std::shared_ptr<ui::View> extraView_;
};
