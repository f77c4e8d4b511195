#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ScreenRegistry.h"
#include "app/base/BaseViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

class SettingViewController;

// One row of the settings table: type 0 carries a switch, any other type an
// arrow and an action run on a tap.
class SettingItem {
 public:
  using Action = std::function<void(SettingViewController&, SettingItem&)>;
  SettingItem(std::string title, std::string subTitle, int type, Action action)
      : title_(std::move(title)), subTitle_(std::move(subTitle)), type_(type), action_(std::move(action)) {}

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  const std::string& subTitle() const { return subTitle_; }
  void setSubTitle(std::string subTitle) { subTitle_ = std::move(subTitle); }
  int type() const { return type_; }
  void setType(int type) { type_ = type; }
  const Action& action() const { return action_; }
  void setAction(Action action) { action_ = std::move(action); }

 private:
  std::string title_;
  std::string subTitle_;
  int type_ = 0;
  Action action_;
};

// What the cache clearing removes and measures; unset members take the
// application's own (the old database, the local database, the image road).
struct SettingCacheSteps {
  std::function<void()> clearOldDatabase;
  std::function<void()> clearDatabaseCache;
  std::function<void()> clearImageDisk;
  std::function<void()> cancelDownloads;
  std::function<void()> clearImageMemory;
  std::function<std::uint64_t()> imageDiskBytes;
};

// "设置": the push-message switch, the Wi-Fi-only switch and the cache
// clearing with the cache's size. Both switches act at once. Clearing runs
// every step, whatever one of them leaves behind, and ends with "清除成功"
// (the new size shows what is left). Back opens the side menu again. Main
// thread only.
class SettingViewController : public BaseViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate {
  UI_CLASS(SettingViewController, BaseViewController)

 public:
  static constexpr const char* kTitle = "设置";
  static constexpr const char* kPushTitle = "推送通知";
  static constexpr const char* kWifiTitle = "仅在WIFI时联网";
  static constexpr const char* kCacheTitle = "清除缓存";
  static constexpr const char* kClearAsk = "清除缓存后，你下载的答案图片需要重新下载";
  static constexpr const char* kClearDone = "清除成功";

  static void setCacheSteps(SettingCacheSteps steps);
  // "%.1fK" under 1024 kilobytes, else "%.1fM", from bytes.
  static std::string cacheSizeText(std::uint64_t bytes);

  void viewDidLoad() override;
  // Pops, then opens the side menu it was entered from.
  void backBtnClick(ui::Control* sender) override;

  std::shared_ptr<ui::TableView> tableView();
  std::vector<std::vector<std::shared_ptr<SettingItem>>>& datasArray();
  std::string cacheSizeStr() const;
  std::shared_ptr<ui::Switch> switchView();
  std::shared_ptr<ui::ImageView> arrowView();
  void switchBtnDidChange(ui::Switch& sender);
  void clearMemony(SettingItem& item);

  int numberOfSectionsInTableView(ui::TableView& table) override;
  int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& path) override;
  std::optional<double> tableViewHeightForHeaderInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& table, int section) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  // Every step, in order; true when all of them succeeded.
  static void clearEverything();

  std::shared_ptr<ui::TableView> tableView_;
  std::vector<std::vector<std::shared_ptr<SettingItem>>> datasArray_;
  bool datasBuilt_ = false;
};

// "关于我们": the logo, the about picture and the button to the terms.
class AboutUsViewController : public BaseViewController {
  UI_CLASS(AboutUsViewController, BaseViewController)

 public:
  static constexpr const char* kTitle = "关于我们";
  static constexpr const char* kTermsTitle = "服务条款";

  void viewDidLoad() override;
  void backBtnClick(ui::Control* sender) override;
  void createView();
  void aboutUsAction();
  const std::shared_ptr<ui::ScrollView>& mainScrollView() const { return mainScrollView_; }

 private:
  std::shared_ptr<ui::ScrollView> mainScrollView_;
};

// "服务条款": the user agreement as scrollable text.
class ServiceViewController : public BaseViewController {
  UI_CLASS(ServiceViewController, BaseViewController)

 public:
  static constexpr const char* kTitle = "服务条款";
  void viewDidLoad() override;
  const std::shared_ptr<ui::View>& bText() const { return bText_; }

 private:
  std::shared_ptr<ui::View> bText_;
};

// The user agreement's text.
const std::string& serviceAgreementText();
