#include "features/reader/RVX_DownloadView.h"

#include <algorithm>

#include "app/utils/ImageExtension.h"
#include "app/utils/ViewExtension.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

const ui::Color kTextColor = ui::Color::hex(0x535353);
const ui::Color kDownloadRed = ui::Color::hex(0xEE4545);

std::shared_ptr<ui::Button> sheetButton(const std::string& title, const ui::Color& colour) {
  auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
  button->setBackgroundImage(ImageExtension::imageWithColor(colour));
  button->setTitle(title);
  button->setTitleColor(ui::Color::white());
  button->setCornerRadius(6);
  button->setClipsToBounds(true);
  return button;
}

}  // namespace

std::shared_ptr<RVX_DownloadView> RVX_DownloadView::downloadView() { return std::make_shared<RVX_DownloadView>(); }

std::shared_ptr<RVX_DownloadView> RVX_DownloadView::downloadViewWithDownloadImageList(
    const std::vector<std::string>& list) {
  auto sheet = downloadView();
  sheet->setDownloadList(list);
  return sheet;
}

RVX_DownloadView::RVX_DownloadView(const ui::Rect& frame) : ui::View(frame) {
  dimView_ = std::make_shared<ui::View>();
  dimView_->setBackgroundColor(ui::Color::black().withAlpha(0.3));
  addSubview(dimView_);

  boxView_ = std::make_shared<ui::View>();
  boxView_->setBackgroundColor(ui::Color::white());
  boxView_->setCornerRadius(6);
  boxView_->setClipsToBounds(true);
  addSubview(boxView_);

  textLabel_ = std::make_shared<ui::Label>();
  textLabel_->setFont(ui::Font::systemFont(15));
  textLabel_->setTextColor(kTextColor);
  textLabel_->setText(kDownloadingText);
  boxView_->addSubview(textLabel_);

  countLabel_ = std::make_shared<ui::Label>();
  countLabel_->setFont(ui::Font::systemFont(12));
  countLabel_->setTextColor(kTextColor);
  countLabel_->setTextAlignment(ui::TextAlignment::Right);
  boxView_->addSubview(countLabel_);

  progressView_ = std::make_shared<ui::ProgressView>();
  progressView_->setProgressTintColor(kDownloadRed);
  progressView_->setTrackTintColor(ui::Color::hex(0xE6E6E6));
  progressView_->setClipsToBounds(true);
  boxView_->addSubview(progressView_);

  // The actions find the sheet through the button, so they never hold it.
  button_ = sheetButton(kCancelTitle, kDownloadRed);
  button_->addTarget(
      [](ui::Control& sender) {
        if (auto sheet = ViewExtension::ancestorOfKind<RVX_DownloadView>(sender)) sheet->btnClick();
      },
      ui::ControlEvent::TouchUpInside);
  boxView_->addSubview(button_);
  retryButton_ = sheetButton(kRetryTitle, kDownloadRed);
  retryButton_->addTarget(
      [](ui::Control& sender) {
        if (auto sheet = ViewExtension::ancestorOfKind<RVX_DownloadView>(sender)) sheet->retryBtnClick();
      },
      ui::ControlEvent::TouchUpInside);
  retryButton_->setHidden(true);
  boxView_->addSubview(retryButton_);
}

RVX_DownloadView::~RVX_DownloadView() { stopOwnDownloads(); }

void RVX_DownloadView::layoutSubviews() {
  const ui::Rect b = bounds();
  const double screen = ui::Screen::size().width;
  dimView_->setFrame({0, 0, b.width(), b.height()});
  const double boxWidth = screen - 40;
  boxView_->setFrame({(b.width() - boxWidth) / 2, (b.height() - kBoxHeight) / 2, boxWidth, kBoxHeight});
  textLabel_->setFrame({20, 30, 200, 20});
  countLabel_->setFrame({boxWidth - 70, textLabel_->frame().y(), 50, 20});
  progressView_->setFrame({20, textLabel_->frame().maxY() + 25, boxWidth - 40, 1});
  const double buttonHeight = screen / 320 * 40;
  const ui::Rect row{20, 155 - buttonHeight, boxWidth - 40, buttonHeight};
  if (retryButton_->isHidden()) {
    button_->setFrame(row);
  } else {
    const double half = (row.width() - 10) / 2;
    button_->setFrame({row.x(), row.y(), half, row.height()});
    retryButton_->setFrame({row.x() + half + 10, row.y(), half, row.height()});
  }
}

void RVX_DownloadView::showButtons(bool withRetry) {
  retryButton_->setHidden(!withRetry);
  // Beside "重试", "取消" steps back in grey.
  button_->setBackgroundImage(ImageExtension::imageWithColor(withRetry ? ui::Color::gray(0.7) : kDownloadRed));
  setNeedsLayout();
}

void RVX_DownloadView::showInView(const std::shared_ptr<ui::View>& view) {
  if (!view) return;
  if (!isDownloading_) startDownload();
  const ui::Rect b = view->bounds();
  setFrame({0, 0, b.width(), b.height()});
  view->addSubview(shared_from_this());
  layoutIfNeeded();
}

void RVX_DownloadView::show() {
  if (auto window = ui::Application::shared().keyWindow()) showInView(window);
}

void RVX_DownloadView::removeFromScreen() { removeFromSuperview(); }

void RVX_DownloadView::btnClick() {
  // Kept alive while it acts: leaving the screen may drop the last owner.
  auto self = shared_from_this();
  removeFromScreen();
  const std::string title = button_->currentTitle();
  if (title == kCancelTitle) {
    isDownloading_ = false;
    cancelDownloadCount_ = std::max(cancelDownloadCount_, downloadCount_);
    stopOwnDownloads();
    if (deleteDownloadedImageWhenCancel_) cancaelDownload();
    if (canceCallBack_) canceCallBack_();
  } else if (title == kConfirmTitle) {
    cancelDownloadCount_ = 0;
    if (downloadFinishedCallBack_) downloadFinishedCallBack_();
  }
}

void RVX_DownloadView::retryBtnClick() {
  if (failedUrls_.empty()) return;
  const std::vector<std::string> again = std::move(failedUrls_);
  failedUrls_.clear();
  failedCount_ = 0;
  isDownloading_ = true;
  textLabel_->setText(kDownloadingText);
  button_->setTitle(std::string(kCancelTitle));
  showButtons(false);
  fetch(again);
}

void RVX_DownloadView::setDownloadList(const std::vector<std::string>& list) {
  downloadList_ = list;
  if (isDownloading_) stopOwnDownloads();
  startDownload();
}

void RVX_DownloadView::setDownloadCount(long count) {
  downloadCount_ = count;
  if (!deleteDownloadedImageWhenCancel_ && cancelDownloadCount_ >= 1 && count < cancelDownloadCount_) return;
  const double progress = count < 1 || totalCount_ <= 0 ? 0 : static_cast<double>(count) / static_cast<double>(totalCount_);
  progressView_->setProgress(progress, progress != 0);
  countLabel_->setText(std::to_string(count) + "/" + std::to_string(downloadList_.size()));
  if (progress == 1) {
    isDownloading_ = false;
    textLabel_->setText(kFinishedText);
    button_->setTitle(std::string(kConfirmTitle));
    showButtons(false);
    if (downloadFinishedCallBack_) downloadFinishedCallBack_();
  }
}

void RVX_DownloadView::startDownload() {
  stopOwnDownloads();
  button_->setTitle(std::string(kCancelTitle));
  textLabel_->setText(kDownloadingText);
  showButtons(false);
  hasDownloadArray_.clear();
  failedUrls_.clear();
  failedCount_ = 0;
  if (deleteDownloadedImageWhenCancel_ || cancelDownloadCount_ < 1) {
    setDownloadCount(0);
  } else {
    // The display keeps the count a cancelled run had reached.
    downloadCount_ = 0;
  }
  totalCount_ = static_cast<long>(downloadList_.size());
  isDownloading_ = true;
  fetch(downloadList_);
}

void RVX_DownloadView::fetch(const std::vector<std::string>& urls) {
  const std::uint64_t run = ++run_;
  std::weak_ptr<ui::View> weak = weak_from_this();
  for (const auto& url : urls) {
    tickets_.push_back(ImageViewExtension::tqn_downloadImageWithUrl(
        url, net::kImageRetryFailed, nullptr, [weak, run, url](const net::ImageDownloadResult& result) {
          if (auto sheet = std::static_pointer_cast<RVX_DownloadView>(weak.lock())) sheet->pageDidFinish(run, url, result);
        }));
  }
}

void RVX_DownloadView::pageDidFinish(std::uint64_t run, const std::string& url, const net::ImageDownloadResult& result) {
  if (run != run_ || !isDownloading_) return;
  const bool ok = result.image && !result.error;
  // Never with the signature.
  fnd::writeDebugLog(ImageViewExtension::cacheKeyForUrl(url) + " ---- " + (ok ? "1" : "0"));
  if (ok) {
    hasDownloadArray_.push_back(result.url.empty() ? url : result.url);
    setDownloadCount(downloadCount_ + 1);
  } else {
    ++failedCount_;
    failedUrls_.push_back(url);
  }
  if (isDownloading_ && failedCount_ > 0 && downloadCount_ + failedCount_ >= totalCount_) showFailure();
}

void RVX_DownloadView::showFailure() {
  isDownloading_ = false;
  stopOwnDownloads();
  textLabel_->setText("下载失败 " + std::to_string(failedCount_) + " 页");
  button_->setTitle(std::string(kCancelTitle));
  showButtons(true);
  layoutIfNeeded();
}

void RVX_DownloadView::stopOwnDownloads() {
  for (const auto& ticket : tickets_) ticket->cancel();
  tickets_.clear();
}

void RVX_DownloadView::cancaelDownload() {
  auto& cache = ImageViewExtension::imageDownloader().cache();
  for (const auto& address : hasDownloadArray_) cache.remove(ImageViewExtension::cacheKeyForUrl(address));
  hasDownloadArray_.clear();
}
