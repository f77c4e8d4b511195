/*
 * Lists the push messages stored in the database and lets the user clear them or tap some of them
 * to request a book. setDataSources turns each message into a TqnMessageFrameModel that holds the
 * message and its computed rectangles. The height callback and the cell both read that frame
 * model, so row height and contents agree. Clearing passes through a confirmation and then back to
 * setDataSources, which also resets the unread state.
 */
#include "features/messages/MessageViewController.h"

#include "app/utils/DateExtension.h"
#include "app/utils/StringExtension.h"
#include "app/views/TqnAlertView.h"
#include "app/utils/Rgb.h"
#include "models/book/Books.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnReqManager.h"
#include "services/request/TqnWaitingDialogTaskListener.h"
#include "services/state/TqnGlobalData.h"
#include "services/storage/TqnDataBase.h"

namespace {

// The cell's constructor, the registration and the dequeue call must all use this same identifier.
constexpr const char* kCellIdentifier = "cell";

// Decides both whether a row shows the tap hint and whether a tap on it does anything, so the two
// stay in step. A message without a type counts as 0 and has no hint.
bool hasHint(const TqnMessage& message) {
  const std::int64_t type = message.hasType() ? message.getType() : 0;
  return type == 1 || type == 7;
}

}  // namespace

// ---- TqnMessageFrameModel ----

bool TqnMessageFrameModel::isSystemNotice() const { return model_ && model_->hasType() && model_->getType() == 4; }

// Computes the layout for one message at the current screen width. The logo and background
// rectangles are relative to the cell, while title, time and content are relative to the bubble,
// because MessageCell adds those labels to it. A null model is laid out as an ordinary message
// with empty text.
void TqnMessageFrameModel::setModel(std::shared_ptr<TqnMessage> model) {
  model_ = std::move(model);
  const double w = ui::Screen::size().width;
  const std::string content = model_ && model_->hasContent() ? model_->getContent() : std::string();
  // The font must match that of contentLabel_, or the measured height will not fit the text. At a
  // screen width of 375 the text may be 255 wide; the bubble is 285, leaving 20 on its left and 10
  // on its right. The huge height leaves the line count open.
  const ui::Size text = StringMeasure::autoLine(content, ui::Font::systemFont(15), {w - 20 - 100, 1e7});
  logoFrame_ = {20, 20, 40, 40};
  titleFrame_ = {20, 20, 200, 20};
  const double left = logoFrame_.maxX() + 10;
  const double width = w - left - 20;
  // A notice stacks title, time and text; other messages put the text first and the time below.
  // For text 36 high, a notice has its content from 75 to 111 and a bubble 131 high, while another
  // message has its content from 20 to 56, its time from 76 to 96 and a bubble 116 high.
  if (isSystemNotice()) {
    timeFrame_ = {20, titleFrame_.maxY() + 5, 200, 20};
    contentFrame_ = {20, timeFrame_.maxY() + 10, text.width, text.height};
    backgroundFrame_ = {left, 20, width, contentFrame_.maxY() + 20};
  } else {
    contentFrame_ = {20, 20, text.width, text.height};
    timeFrame_ = {20, contentFrame_.maxY() + 20, 200, 20};
    backgroundFrame_ = {left, 20, width, timeFrame_.maxY() + 20};
  }
  // maxY already includes the 20 points above the bubble, so the examples give rows of 152 and
  // 137.
  cellHeight_ = backgroundFrame_.maxY() + 1;
}

// ---- MessageCell ----

MessageCell::MessageCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kCellIdentifier) {
  setBackgroundColor(rgb(247, 247, 247));
  contentView()->setBackgroundColor(rgb(247, 247, 247));
  logoView_ = std::make_shared<ui::ImageView>();
  contentView()->addSubview(logoView_);
  bgImageView_ = std::make_shared<ui::ImageView>();
  bgImageView_->setImage(ui::Image::named("message_bg_border"));
  contentView()->addSubview(bgImageView_);
  titleLabel_ = std::make_shared<ui::Label>();
  titleLabel_->setFont(ui::Font::systemFont(18));
  bgImageView_->addSubview(titleLabel_);
  timeLabel_ = std::make_shared<ui::Label>();
  timeLabel_->setFont(ui::Font::systemFont(12));
  timeLabel_->setTextColor(rgb(130, 130, 130));
  bgImageView_->addSubview(timeLabel_);
  contentLabel_ = std::make_shared<ui::Label>();
  contentLabel_->setFont(ui::Font::systemFont(15));
  contentLabel_->setTextColor(rgb(70, 70, 70));
  // Zero lifts the line limit, so the text can fill the height measured in setModel.
  contentLabel_->setNumberOfLines(0);
  bgImageView_->addSubview(contentLabel_);
}

// The check protects settingData and settingFrame, which dereference the frame model, and
// settingData also its message. When it fails, the cell keeps what it showed before.
void MessageCell::setFrameModel(std::shared_ptr<TqnMessageFrameModel> frameModel) {
  frameModel_ = std::move(frameModel);
  if (!frameModel_ || !frameModel_->model()) return;
  settingData();
  settingFrame();
}

void MessageCell::settingData() {
  const auto& message = *frameModel_->model();
  const std::int64_t millis = message.hasTime() ? message.getTime() : 0;
  const std::string time =
      DateExtension::dateStrWithDateFormatter(fnd::WallTime{fnd::Duration{millis / 1000 * 1000}}, kTimeFormat);
  // Both branches set the icon and the title's hidden state, because a reused cell may have shown
  // the other kind.
  if (frameModel_->isSystemNotice()) {
    logoView_->setImage(ui::Image::named("message_pushall"));
    titleLabel_->setHidden(false);
    titleLabel_->setText("系统通知");
  } else {
    logoView_->setImage(ui::Image::named("message_pushsingle"));
    titleLabel_->setHidden(true);
  }
  contentLabel_->setText(message.hasContent() ? message.getContent() : std::string());
  timeLabel_->setText(hasHint(message) ? time + "    " + kHint : time);
}

void MessageCell::settingFrame() {
  logoView_->setFrame(frameModel_->logoFrame());
  bgImageView_->setFrame(frameModel_->backgroundFrame());
  titleLabel_->setFrame(frameModel_->titleFrame());
  timeLabel_->setFrame(frameModel_->timeFrame());
  contentLabel_->setFrame(frameModel_->contentFrame());
}

// ---- MessageViewController ----

void MessageViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  createNav();
  const double top = fnd::Device::current().systemVersionNumber() >= 7.0 ? 64 : 44;
  const auto screen = ui::Screen::size();
  // The top offset is taken off the height as well, so the table ends 20 points above the bottom
  // of the screen.
  tabelView_ = std::make_shared<ui::TableView>(ui::Rect{0, top, screen.width, screen.height - top - 20});
  tabelView_->setBackgroundColor(ui::Color::clear());
  auto self = shared_from_this();
  tabelView_->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(self));
  tabelView_->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(self));
  tabelView_->registerClass<MessageCell>(kCellIdentifier);
  tabelView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  tabelView_->setTableFooterView(std::make_shared<ui::View>());
  view()->addSubview(tabelView_);
  // Comes last because it reloads the table and places the empty label by the table's frame.
  setDataSources();
}

void MessageViewController::createNav() {
  setTitle(kTitle);
  initWithRightButtonWithImage(nullptr, std::string(kClearTitle));
  rightButton()->setTitleColor(rgb(51, 51, 51));
  // A weak pointer, since the controller keeps the button and the button keeps this handler; a
  // strong one would form a cycle.
  const std::weak_ptr<ui::ViewController> weak = weak_from_this();
  rightButton()->addTarget(
      [weak](ui::Control&) {
        if (auto self = std::static_pointer_cast<MessageViewController>(weak.lock())) self->qAction2();
      },
      ui::ControlEvent::TouchUpInside);
}

// Creates the label on first use and returns the same one afterwards. It covers the table's frame
// and is inserted above the table so that the table does not hide it.
std::shared_ptr<ui::Label> MessageViewController::noResultView() {
  if (!noResultView_) {
    noResultView_ = std::make_shared<ui::Label>(tabelView_ ? static_cast<ui::View&>(*tabelView_).frame() : view()->bounds());
    noResultView_->setText(kEmptyText);
    noResultView_->setTextAlignment(ui::TextAlignment::Center);
    noResultView_->setTextColor(ui::Color::gray(0.5));
    noResultView_->setFont(ui::Font::systemFont(16));
    if (tabelView_) view()->insertSubviewAbove(noResultView_, tabelView_);
    else view()->addSubview(noResultView_);
  }
  return noResultView_;
}

// Rebuilds the rows from the database, then sets the unread count to 0 and updates the unread
// state in the database. Without a database or messages the rows are cleared and the empty label
// appears.
void MessageViewController::setDataSources() {
  const auto db = database();
  const auto messages = db ? db->getAllPushMessages() : nullptr;
  datas_.clear();
  if (messages) {
    // Walks the result from back to front. The test compares before it decrements, so three
    // messages give 2, 1, 0, and an empty result ends at once without wrapping the unsigned index.
    for (std::size_t i = messages->size(); i-- > 0;) {
      auto frame = std::make_shared<TqnMessageFrameModel>();
      frame->setModel(messages->item(i));
      datas_.push_back(std::move(frame));
    }
  }
  if (tabelView_) tabelView_->reloadData();
  noResultView()->setHidden(!datas_.empty());
  if (const auto global = globalData()) global->setMessageNum(0);
  if (db) db->updatePushMessageUnread();
}

void MessageViewController::qAction2() {
  auto alert = TqnAlertView::alertViewWithTitle("提示", "确定清除所有消息吗?", "取消", "确定");
  const std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // The deletion must come before setDataSources, which reads the database again and so brings up
  // the empty label. If the controller is gone by then, nothing is deleted.
  alert->setRightBlock([weak] {
    auto self = std::static_pointer_cast<MessageViewController>(weak.lock());
    if (!self) return;
    if (const auto db = database()) db->deletePushMessages();
    self->setDataSources();
  });
  alert->show();
}

int MessageViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(datas_.size()); }

std::shared_ptr<ui::TableViewCell> MessageViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                        const ui::IndexPath& path) {
  auto cell = std::dynamic_pointer_cast<MessageCell>(table.dequeueReusableCell(kCellIdentifier, path));
  if (!cell) return nullptr;
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  const auto row = static_cast<std::size_t>(path.row);
  // A row outside the current data returns a cell with no new content; the height callback gives
  // such a row 0.
  if (row < datas_.size()) cell->setFrameModel(datas_[row]);
  return cell;
}

std::optional<double> MessageViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  const auto row = static_cast<std::size_t>(path.row);
  return row < datas_.size() ? datas_[row]->cellHeight() : 0.0;
}

void MessageViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, false);
  const auto row = static_cast<std::size_t>(path.row);
  if (row >= datas_.size()) return;
  const auto& message = datas_[row]->model();
  // Only messages that show the hint react to a tap; the others are just deselected.
  if (!message || !hasHint(*message)) return;
  const auto global = globalData();
  if (!global || !global->reqManager()) return;
  auto book = std::make_shared<TqnBook>();
  // The request book carries just the id taken from the message, or 0 when the message has none.
  book->setId(message->hasBookId() ? message->getBookId() : 0);
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      shared_from_this(), [](const std::shared_ptr<QReqResultContext>& context) {
        if (context && context->hasArg(0)) context->getModelArg(0, std::make_shared<TqnBook>());
      });
  global->reqManager()->getBookById(TqnReqManager::kHttp, book, listener);
}
