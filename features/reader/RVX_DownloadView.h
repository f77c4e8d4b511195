#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/utils/ImageViewExtension.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/View.h"

// Downloads a list of page image URLs into the image cache and shows the
// progress in a modal sheet: "答案下载中", the pages fetched of the total, a
// thin red bar and one red button, "取消" while downloading and "确定" once
// every page is in the cache. Pages that fail are counted apart: the run
// then ends with "下载失败 n 页", "取消" and "重试" (which fetches the failed
// pages again), and the finished callback runs only when every page came.
// Cancelling, or a new list, stops only this sheet's own downloads. The owner
// keeps one sheet for the life of its screen. Main thread only.
class RVX_DownloadView : public ui::View {
  UI_CLASS(RVX_DownloadView, View)

 public:
  using Block = std::function<void()>;
  static constexpr const char* kDownloadingText = "答案下载中";
  static constexpr const char* kFinishedText = "已经完成下载";
  static constexpr const char* kCancelTitle = "取消";
  static constexpr const char* kConfirmTitle = "确定";
  static constexpr const char* kRetryTitle = "重试";
  static constexpr double kBoxHeight = 180;

  // A new sheet every call.
  static std::shared_ptr<RVX_DownloadView> downloadView();
  // A new sheet given the list (which starts the download).
  static std::shared_ptr<RVX_DownloadView> downloadViewWithDownloadImageList(const std::vector<std::string>& list);

  explicit RVX_DownloadView(const ui::Rect& frame = {});
  // This sheet's downloads stop with it.
  ~RVX_DownloadView() override;

  void layoutSubviews() override;

  // Starts a run when none is running, then covers the view.
  void showInView(const std::shared_ptr<ui::View>& view);
  // Over the key window.
  void show();
  // The button: the sheet leaves the screen, then acts on the button's title.
  void btnClick();
  // "重试" after failures: the failed pages are fetched again.
  void retryBtnClick();

  const std::vector<std::string>& downloadList() const { return downloadList_; }
  // Keeps a copy; a run in progress is stopped; a new run starts.
  void setDownloadList(const std::vector<std::string>& list);
  long totalCount() const { return totalCount_; }
  // Pages that came in this run.
  long downloadCount() const { return downloadCount_; }
  void setDownloadCount(long count);
  // Pages that failed in this run (or in its retry).
  long failedCount() const { return failedCount_; }
  long cancelDownloadCount() const { return cancelDownloadCount_; }
  bool isDownloading() const { return isDownloading_; }
  // The addresses of the pages that came in this run, as the downloader reports them.
  const std::vector<std::string>& hasDownloadArray() const { return hasDownloadArray_; }
  bool deleteDownloadedImageWhenCancel() const { return deleteDownloadedImageWhenCancel_; }
  void setDeleteDownloadedImageWhenCancel(bool value) { deleteDownloadedImageWhenCancel_ = value; }
  // Run when the last page is in the cache and again when the user confirms.
  void setDownloadFinishedCallBack(Block block) { downloadFinishedCallBack_ = std::move(block); }
  // Run when the user cancels.
  void setCanceCallBack(Block block) { canceCallBack_ = std::move(block); }

  void startDownload();
  // Removes this run's pages from the image cache (memory and disk).
  void cancaelDownload();

  const std::shared_ptr<ui::View>& boxView() const { return boxView_; }
  const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }
  const std::shared_ptr<ui::Label>& countLabel() const { return countLabel_; }
  const std::shared_ptr<ui::ProgressView>& progressView() const { return progressView_; }
  const std::shared_ptr<ui::Button>& button() const { return button_; }
  const std::shared_ptr<ui::Button>& retryButton() const { return retryButton_; }

 private:
  void fetch(const std::vector<std::string>& urls);
  void pageDidFinish(std::uint64_t run, const std::string& url, const net::ImageDownloadResult& result);
  void showFailure();
  void showButtons(bool withRetry);
  void stopOwnDownloads();
  void removeFromScreen();

  std::vector<std::string> downloadList_;
  long totalCount_ = 0;
  long downloadCount_ = 0;
  long failedCount_ = 0;
  long cancelDownloadCount_ = 0;
  bool isDownloading_ = false;
  bool deleteDownloadedImageWhenCancel_ = true;
  std::vector<std::string> hasDownloadArray_;
  std::vector<std::string> failedUrls_;
  Block downloadFinishedCallBack_;
  Block canceCallBack_;
  // A run's number: outcomes of an earlier run are not counted.
  std::uint64_t run_ = 0;
  std::vector<std::shared_ptr<ImageViewExtension::DownloadTicket>> tickets_;

  std::shared_ptr<ui::View> dimView_;
  std::shared_ptr<ui::View> boxView_;
  std::shared_ptr<ui::Label> textLabel_;
  std::shared_ptr<ui::Label> countLabel_;
  std::shared_ptr<ui::ProgressView> progressView_;
  std::shared_ptr<ui::Button> button_;
  std::shared_ptr<ui::Button> retryButton_;
};
