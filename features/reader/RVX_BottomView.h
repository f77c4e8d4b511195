#pragma once

#include <functional>
#include <memory>

#include "framework/model/AQBaseModel.h"
#include "models/book/ZoneAnswers.h"
#include "models/book/ZonePapers.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

class RVX_BottomViewDelegate {
 public:
  virtual ~RVX_BottomViewDelegate() = default;
  // `bottomViewActionWithType:completion:`: kShare (no completion), kCollect
  // (the completion flips the collect button) or kDownload (a completion
  // that does nothing).
  virtual void bottomViewActionWithType(unsigned type, std::function<void()> completion) = 0;
};

// The reader's action bar: collect, download, share. It serves the answer
// reader and the test-paper detail alike, so it takes an answer or a paper.
// Items of the user's own never show collect; share shows only while the
// server's switch allows sharing. Main thread only.
class RVX_BottomView : public ui::View {
  UI_CLASS(RVX_BottomView, View)

 public:
  static constexpr unsigned kShare = 3;
  static constexpr unsigned kCollect = 4;
  static constexpr unsigned kDownload = 5;
  static constexpr double kLineHeight = 17;

  explicit RVX_BottomView(const ui::Rect& frame = {});

  void layoutSubviews() override;

  // Gives the bar its model again, re-reading every flag.
  void updateUI();
  const QModelPtr& model() const { return model_; }
  // A ZoneSelfAnswer or a ZoneSelfPaper; anything else is only kept.
  void setModel(QModelPtr model);
  const std::shared_ptr<ZoneSelfAnswer>& answerModel() const { return answerModel_; }
  const std::shared_ptr<ZoneSelfPaper>& paperModel() const { return paperModel_; }
  bool isMy() const { return isMy_; }
  void setIsMy(bool isMy);

  std::shared_ptr<RVX_BottomViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<RVX_BottomViewDelegate> delegate) { delegate_ = std::move(delegate); }

  const std::shared_ptr<ui::Button>& favBtn() const { return favBtn_; }
  const std::shared_ptr<ui::Button>& downloadBtn() const { return downloadBtn_; }
  const std::shared_ptr<ui::Button>& shareBtn() const { return shareBtn_; }
  const std::shared_ptr<ui::View>& line1() const { return line1_; }
  const std::shared_ptr<ui::View>& line2() const { return line2_; }

 private:
  void setAnswerModel(const std::shared_ptr<ZoneSelfAnswer>& answer);
  void setPaperModel(const std::shared_ptr<ZoneSelfPaper>& paper);
  void showPages(bool hasPages, bool collected, bool downloaded);
  void send(unsigned type);
  static std::shared_ptr<ui::Button> createButton(const std::string& title, const char* imageN, const char* imageS,
                                                  unsigned type);
  static std::shared_ptr<ui::View> createLineView();
  bool showsShare() const;

  QModelPtr model_;
  std::shared_ptr<ZoneSelfAnswer> answerModel_;
  std::shared_ptr<ZoneSelfPaper> paperModel_;
  bool isMy_ = false;
  std::weak_ptr<RVX_BottomViewDelegate> delegate_;
  std::shared_ptr<ui::Button> favBtn_;
  std::shared_ptr<ui::Button> downloadBtn_;
  std::shared_ptr<ui::Button> shareBtn_;
  std::shared_ptr<ui::View> line1_;
  std::shared_ptr<ui::View> line2_;
};
