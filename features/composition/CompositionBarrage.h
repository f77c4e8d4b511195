#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "models/community/WritingArticles.h"
#include "platform/ui/BarrageRenderer.h"
#include "platform/ui/View.h"

// The timing of one comment in the barrage: measured once per comment (its
// width and speed), scheduled again at every load (its delay and track).
class CommentBarrageAttributeModel {
 public:
  static constexpr double kCrossingSeconds = 5;
  static constexpr double kGapShare = 0.2;  // of the screen width
  static constexpr double kItemExtra = 40;  // head 30, trailing 10

  static std::shared_ptr<CommentBarrageAttributeModel> barrageAttributeModelWithCommentModel(
      const std::shared_ptr<TqnArticleSkillComment>& comment);
  void setModel(const std::shared_ptr<TqnArticleSkillComment>& comment);

  std::shared_ptr<TqnArticleSkillComment> model() const { return model_.lock(); }
  double textWidth() const { return textWidth_; }
  double itemWidth() const { return textWidth_ + kItemExtra; }
  double speed() const { return speed_; }
  double timePadding() const { return timePadding_; }
  double delay() const { return delay_; }
  void setDelay(double delay) { delay_ = delay; }
  std::int64_t row() const { return row_; }
  void setRow(std::int64_t row) { row_ = row; }
  double nextDelay() const { return delay_ + timePadding_; }

 private:
  std::weak_ptr<TqnArticleSkillComment> model_;
  double textWidth_ = 0;
  double speed_ = 0;
  double timePadding_ = 0;
  double delay_ = 0;
  std::int64_t row_ = 0;
};

// Puts a list of comments onto the three tracks. The first three start at
// 0, 0.5 and 1.0 s on tracks 0 to 2; each later one takes the track that is
// free again first (the smallest `nextDelay` of the latest items) and starts
// exactly then. The queue starts empty for every list.
class CompositionBarrageQueue {
 public:
  static constexpr int kTracks = 3;
  static constexpr const char* kSpriteName = "BarrageWalkImageTextSprite";

  // The sprite descriptions of the list, in order.
  std::vector<ui::BarrageDescriptor> load(
      const std::vector<std::shared_ptr<TqnArticleSkillComment>>& comments);
  // One comment at its index in the list.
  ui::BarrageDescriptor walkImageTextSpriteDescriptorAWithDirection(
      int direction, const std::shared_ptr<TqnArticleSkillComment>& comment, std::size_t index);
  // The queue entry (the latest item of a track) whose track frees first; it leaves the queue.
  std::shared_ptr<TqnArticleSkillComment> getMinDelayModel();
  const std::vector<std::shared_ptr<TqnArticleSkillComment>>& entries() const { return queue_; }

 private:
  std::vector<std::shared_ptr<TqnArticleSkillComment>> queue_;
};

// A flying comment: the writer's head, the text on grey (red once praised).
// A tap praises it once, for a signed-in user, with a small heart.
class BarrageWalkImageTextSprite : public ui::BarrageWalkTextSprite,
                                   public std::enable_shared_from_this<BarrageWalkImageTextSprite> {
 public:
  static constexpr const char* kPraiseNotification = "CompositionBarragePraiseNotification";
  static constexpr const char* kCommentModelKey = "CommentModel";
  static constexpr double kHeight = 20;

  // Makes the kind known to the renderer; once.
  static void registerKind();

  void configure(const ui::BarrageDescriptor& descriptor) override;
  std::shared_ptr<ui::View> bindingView() override;
  ui::Size size() const override;
  ui::Point originInBounds(const ui::Rect& bounds,
                           const std::vector<std::shared_ptr<ui::BarrageSprite>>& sprites) override;

  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  // `location` in the sprite's view.
  void handleTap(ui::Point location);

  const std::shared_ptr<TqnArticleSkillComment>& comment() const { return comment_; }

 private:
  std::shared_ptr<TqnArticleSkillComment> comment_;
  std::weak_ptr<ui::View> container_;
  bool selected_ = false;
};

// The heart that floats up from a praising finger and fades.
class LWHeartFlyView : public ui::View {
  UI_CLASS(LWHeartFlyView, View)

 public:
  static constexpr double kSize = 20;
  // Draws 0 .. n-1; the heart's sway comes from it (tests give their own).
  using Random = std::function<int(int n)>;
  static Random setRandomSource(Random random);

  explicit LWHeartFlyView(const ui::Rect& frame);
  void animateInView(const std::shared_ptr<ui::View>& view);

  ui::Color strokeColor;
  ui::Color fillColor;
  // The rotation it sways to.
  double angle() const { return angle_; }

 private:
  double angle_ = 0;
};
