#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class RelaxArticleBase;
namespace ui {
class View;
class ViewController;
}

// The advert manager as the shell calls it: the start-up makes one and shows
// with it the splash advert of the launch and the one of a return after a
// long absence; the no-network alert asks it whether a splash is on screen.
// The advert system provides the real manager through install(); until then
// make() gives a placeholder that records what it is asked and shows nothing.
// Main thread only.
class AdvertManager {
 public:
  // Splash advert positions.
  static constexpr int kLaunchPosition = 1;
  static constexpr int kResumePosition = 11;

  using Factory = std::function<std::shared_ptr<AdvertManager>()>;

  virtual ~AdvertManager() = default;
  // A new manager: the installed factory's, else a placeholder.
  static std::shared_ptr<AdvertManager> make();
  // Returns the previous factory; null puts the placeholder back.
  static Factory install(Factory factory);

  // The screen the adverts are shown for (taps open pages over it); the
  // application's current screen when none is given.
  virtual void setViewController(std::weak_ptr<ui::ViewController>) {}
  // Shows the full-screen splash advert of the position.
  virtual void showScreenAdvert(int position) = 0;
  // False while a splash advert is on screen, and before the first one.
  virtual bool displayScreenAdvertFinished() const = 0;
  // Whether a splash advert covers the window now (shown or on its way).
  virtual bool isShowingScreenAdvert() const { return !displayScreenAdvertFinished(); }

  // Native adverts (rows that carry an advert), for the screens that mix
  // them into their content.
  using AdvertRows = std::vector<std::shared_ptr<RelaxArticleBase>>;
  // Where one item of a mixed list comes from.
  struct MergeSlot {
    bool advert = false;
    std::size_t index = 0;
  };
  // The rows of the position's page go to `success`; `failure` runs when
  // nothing can be loaded or adverts are off. This base loads none.
  virtual void loadAdvert(int position, int page, std::function<void(AdvertRows)> success,
                          std::function<void()> failure);
  // The order of a list mixing `contentCount` items with `advertCount`
  // adverts by the position's rules; this base appends the adverts.
  virtual std::vector<MergeSlot> sortOrder(std::size_t contentCount, std::size_t advertCount, int position) const;
  // `sortDataSource:advertList:`: content and adverts mixed by sortOrder.
  template <class T>
  std::vector<T> sortDataSource(const std::vector<T>& content, const std::vector<T>& adverts, int position) const {
    std::vector<T> mixed;
    for (const auto& slot : sortOrder(content.size(), adverts.size(), position)) {
      const auto& from = slot.advert ? adverts : content;
      if (slot.index < from.size()) mixed.push_back(from[slot.index]);
    }
    return mixed;
  }
  // Sends the click statistics and performs the advert's own action.
  virtual void clickAdvertAction(const std::shared_ptr<RelaxArticleBase>& advert);
  // Reports the advert's display (in `view`) to its source.
  virtual void attachAdvert(const std::shared_ptr<RelaxArticleBase>& advert, ui::View& view);
};

// Stands for the advert manager until it is built: no splash is ever on
// screen; it keeps the calls in order ("showScreenAdvert 1", "loadAdvert 12 0",
// "clickAdvertAction 5", "attachAdvert 5"). A native advert load answers on
// the main queue with the rows scripted for its position, or fails when none
// are (or a failure is) scripted.
class PlaceholderAdvertManager final : public AdvertManager {
 public:
  void showScreenAdvert(int position) override;
  bool displayScreenAdvertFinished() const override { return true; }
  void loadAdvert(int position, int page, std::function<void(AdvertRows)> success,
                  std::function<void()> failure) override;
  void clickAdvertAction(const std::shared_ptr<RelaxArticleBase>& advert) override;
  void attachAdvert(const std::shared_ptr<RelaxArticleBase>& advert, ui::View& view) override;
  // Rows for the position's loads; nullopt makes them fail.
  void setAdverts(int position, std::optional<AdvertRows> rows);
  std::vector<std::string> calls() const;

 private:
  void note(std::string call);

  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::map<int, AdvertRows> scripted_;
};
