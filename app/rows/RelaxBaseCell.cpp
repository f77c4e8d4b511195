/*
 * Builds and fills the reusable rows of the community article lists. A list takes a class name
 * from cellIdentifierForRow, makes a cell with cellWithClassName through a table of factories
 * guarded by a mutex, and hands it an article with setModel. The base constructor creates the
 * common views and each subclass decides where they go: RelaxFirstCell copies its frames from the
 * article's RelaxLayout, RelaxSecondCell fixes picture and title once and takes the rest per
 * article, and RelaxAdvertCell lays an advert view over the cell. Since a cell moves from article
 * to article, whatever one article sets the next must overwrite.
 */
#include "app/rows/RelaxBaseCell.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "app/base/BaseViewController.h"
#include "app/utils/ImageViewExtension.h"
#include "app/utils/Rgb.h"
#include "app/rows/AdvertView.h"
#include "app/rows/RelaxArticleBaseAdvert.h"
#include "app/rows/RelaxLayout.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnServerConfig.h"
#include "services/state/TqnGlobalData.h"

namespace {

// Aspect fill lets a picture of another shape run past its frame, so clipping is needed to keep it
// off the neighbouring views.
std::shared_ptr<ui::ImageView> pictureView() {
  auto v = std::make_shared<ui::ImageView>();
  v->setContentMode(ui::ContentMode::ScaleAspectFill);
  v->setClipsToBounds(true);
  return v;
}

// With rightAligned false the alignment is left at the label's default; only the time label asks
// for that, as it stands at the left end of the line while the counts stand at the right.
std::shared_ptr<ui::Label> countLabel(bool rightAligned) {
  auto l = std::make_shared<ui::Label>();
  l->setFont(ui::Font::systemFont(12));
  l->setTextColor(ui::Color::rgb(142 / 255.0, 142 / 255.0, 147 / 255.0));  // the system grey
  if (rightAligned) l->setTextAlignment(ui::TextAlignment::Right);
  return l;
}

std::shared_ptr<ui::ImageView> tagView(const char* image) {
  return std::make_shared<ui::ImageView>(ui::Image::named(image));
}

// Splits at each '|' and keeps empty parts, so a name's position still tells which picture view it
// belongs to: "a||c" gives "a", "" and "c". The result has at least one element, since an empty
// text gives one empty name.
std::vector<std::string> splitNames(const std::string& text) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (true) {
    const auto bar = text.find('|', start);
    names.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return names;
}

// Built on first use, so a registration made while other static objects are being constructed
// still finds the three known entries. The reference leads to the one shared, changeable table:
// hold factoriesMutex for as long as it or an iterator into it is in use.
std::map<std::string, RelaxBaseCell::Factory>& factories() {
  static std::map<std::string, RelaxBaseCell::Factory> table = [] {
    std::map<std::string, RelaxBaseCell::Factory> known;
    known[RelaxBaseCell::kFirstCell] = [](ui::TableViewCellStyle s, std::string id) {
      return std::make_shared<RelaxFirstCell>(s, std::move(id));
    };
    known[RelaxBaseCell::kSecondCell] = [](ui::TableViewCellStyle s, std::string id) {
      return std::make_shared<RelaxSecondCell>(s, std::move(id));
    };
    known[RelaxBaseCell::kAdvertCell] = [](ui::TableViewCellStyle s, std::string id) {
      return std::make_shared<RelaxAdvertCell>(s, std::move(id));
    };
    return known;
  }();
  return table;
}

std::mutex& factoriesMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

// Creates all the common views up front, whichever subclass is being built, so the accessors and
// the subclass constructors can use them without a null check.
RelaxBaseCell::RelaxBaseCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BaseTableViewCell(style, std::move(reuseIdentifier)) {
  setBackgroundColor(rgb(247, 247, 247));
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  imgIcon_ = pictureView();
  imgOther1_ = pictureView();
  imgOther2_ = pictureView();
  lblTitle_ = std::make_shared<ui::Label>();
  lblTitle_->setFont(ui::Font::systemFont(15));
  lblTitle_->setNumberOfLines(2);
  timeLabel_ = countLabel(false);
  zanLabel_ = countLabel(true);
  commentLabel_ = countLabel(true);
  themeNumLabel_ = countLabel(true);
  topImageView_ = tagView(kTopImage);
  choiceImageView_ = tagView(kChoiceImage);
  themeImageView_ = tagView(kThemeImage);
  // No tag shows until an article places it.
  for (const auto& tag : {topImageView_, choiceImageView_, themeImageView_}) tag->setFrame({});
  // The casts give the braced list a single element type; image view and label pointers mixed
  // together would not compile here.
  for (const std::shared_ptr<ui::View>& v :
       {std::static_pointer_cast<ui::View>(imgIcon_), std::static_pointer_cast<ui::View>(imgOther1_),
        std::static_pointer_cast<ui::View>(imgOther2_), std::static_pointer_cast<ui::View>(lblTitle_),
        std::static_pointer_cast<ui::View>(timeLabel_), std::static_pointer_cast<ui::View>(zanLabel_),
        std::static_pointer_cast<ui::View>(commentLabel_), std::static_pointer_cast<ui::View>(themeNumLabel_),
        std::static_pointer_cast<ui::View>(topImageView_), std::static_pointer_cast<ui::View>(choiceImageView_),
        std::static_pointer_cast<ui::View>(themeImageView_)}) {
    contentView()->addSubview(v);
  }
}

// The order of the tests matters. The advert type goes first, so an advert without a picture does
// not end up as an article row. The picture test comes before the test for type 0, so a type 0
// article with no thumbnail gets RelaxFirstCell, which needs no side picture; types 1 and 2 reach
// the last line.
std::string RelaxBaseCell::cellIdentifierForRow(const RelaxArticleBase& article) {
  if (RelaxRowText::layoutType(article) == RelaxArticleBaseAdvert::kAdvertLayoutType) return kAdvertCell;
  if (!RelaxRowText::hasPicture(article)) return kFirstCell;
  if (RelaxRowText::layoutType(article) == 0) return kSecondCell;
  return kFirstCell;
}

// A name that is already known, including the three of the family, has its factory replaced. The
// factory must hold a callable, since cellWithClassName calls it without checking.
void RelaxBaseCell::registerCellClass(const std::string& className, Factory factory) {
  std::lock_guard lock(factoriesMutex());
  factories()[className] = std::move(factory);
}

std::shared_ptr<RelaxBaseCell> RelaxBaseCell::cellWithClassName(const std::string& className,
                                                                ui::TableViewCellStyle style,
                                                                const std::string& reuseIdentifier) {
  // The factory is copied out under the lock and called after it is released. The mutex is not
  // recursive, so a factory that registers or makes another cell while it was held would deadlock.
  Factory factory;
  {
    std::lock_guard lock(factoriesMutex());
    const auto it = factories().find(className);
    if (it == factories().end()) return nullptr;
    factory = it->second;
  }
  return factory(style, reuseIdentifier);
}

// Only stores the article. Subclasses call this first and then fill their views, so model()
// already gives the new article while they work.
void RelaxBaseCell::setModel(std::shared_ptr<RelaxArticleBase> model) { model_ = std::move(model); }

// The name is appended to the configured prefix as it is, so the prefix has to bring its own
// separator. With no name or no global data there is no address, and the callers pass that on
// together with a default image.
std::optional<std::string> RelaxBaseCell::thumbnailUrl(const std::string& name) {
  if (name.empty()) return std::nullopt;
  const auto global = BaseViewController::globalData();
  if (!global) return std::nullopt;
  return global->serverConfig().urlRelaxThumb() + name;
}

// Each label is written even when the article lacks the field, because otherwise a reused cell
// would go on showing the previous article's value.
void RelaxBaseCell::fillTexts(const RelaxArticleBase& a) {
  zanLabel_->setText(RelaxRowText::praise(a));
  commentLabel_->setText(RelaxRowText::comment(a));
  // kThemeCountFormat is a suffix and not a format string: a count of 25 gives "25条内容".
  themeNumLabel_->setText(a.hasArticleNum() ? std::to_string(a.getArticleNum()) + kThemeCountFormat : "");
  timeLabel_->setText(a.hasReleaseTime() ? a.getReleaseTime() : "");
}

// Takes every frame from the layout, empty ones included, which is how views left from a previous
// article disappear. A null article is stored, and the views are left as they are.
void RelaxFirstCell::setModel(std::shared_ptr<RelaxArticleBase> model) {
  RelaxBaseCell::setModel(model);
  if (!model) return;
  const auto layout = RelaxArticleBaseAdvert::relaxLayout(model);
  const RelaxArticleBase& a = *model;
  lblTitle_->setFrame(layout->lbelFrame());
  imgIcon_->setFrame(layout->imgFrame());
  imgOther1_->setFrame(layout->imgOther1Frame());
  imgOther2_->setFrame(layout->imgOther2Frame());
  zanLabel_->setFrame(layout->zanFrame());
  commentLabel_->setFrame(layout->commentFrame());
  timeLabel_->setFrame(layout->timeFrame());
  topImageView_->setFrame(layout->topImageFrame());
  choiceImageView_->setFrame(layout->choiceImageFrame());
  themeImageView_->setFrame(layout->themeImageFrame());
  themeNumLabel_->setFrame(layout->themeNumLabelFrame());
  // Empty frames hide their views; showing every tag keeps reused cells honest.
  for (const auto& tag : {topImageView_, choiceImageView_, themeImageView_}) tag->setHidden(false);
  timeLabel_->setHidden(false);

  lblTitle_->setText(a.getTitle().value_or(""));
  const auto names = splitNames(a.getPhotoThumbnail().value_or(""));
  const char* placeholder = RelaxRowText::layoutType(a) == 2 ? kWideImageDefault : kImageDefault;
  const std::shared_ptr<ui::ImageView> views[] = {imgIcon_, imgOther1_, imgOther2_};
  // The loop covers all three views whatever the number of names. With "a|b" the third view gets
  // no address and the default image, which replaces the picture of an earlier article; names
  // after the third are ignored.
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string name = i < names.size() ? names[i] : std::string();
    ImageViewExtension::tqn_setImageWithUrl(*views[i], thumbnailUrl(name), placeholder);
  }
  fillTexts(a);
}

// Picture and title have the same place for every article, so they are set once from the screen
// width. On a width of 375 the picture is 117 × 75 at (10, 15), the title starts at x 137 and is
// 228 wide, leaving 10 at the right edge, and the tags start at y 90 - 17 = 73.
RelaxSecondCell::RelaxSecondCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : RelaxBaseCell(style, std::move(reuseIdentifier)) {
  const double W = ui::Screen::size().width;
  const ui::Size pic = RelaxLayout::sidePictureSize(W);
  const double L12 = ui::Font::systemFont(12).lineHeight();
  imgIcon_->setFrame({10, 15, pic.width, pic.height});
  const double right = imgIcon_->frame().maxX();
  lblTitle_->setFrame({right + 10, 15, W - pic.width - 30, 40});
  timeLabel_->setFrame({right + 10, imgIcon_->frame().maxY() - L12, (W - (right + 10) - 10) / 2, L12});
  topImageView_->setFrame({timeLabel_->frame().x(), imgIcon_->frame().maxY() - 17, 39, 17});
  themeImageView_->setFrame({timeLabel_->frame().x(), imgIcon_->frame().maxY() - 17, 39, 17});
  imgOther1_->setFrame({});
  imgOther2_->setFrame({});
}

// Only what varies by article is set here: the counts' frames, the title's height, the picture,
// the texts and the tags. The frames of the picture and the time stay as the constructor made
// them.
void RelaxSecondCell::setModel(std::shared_ptr<RelaxArticleBase> model) {
  RelaxBaseCell::setModel(model);
  if (!model) return;
  const auto layout = RelaxArticleBaseAdvert::relaxLayout(model);
  const RelaxArticleBase& a = *model;
  zanLabel_->setFrame(layout->zanFrame());
  commentLabel_->setFrame(layout->commentFrame());
  themeNumLabel_->setFrame(layout->themeNumLabelFrame());
  // Fitted to the title from the top, one or two lines, with the height the
  // layout measured once.
  lblTitle_->setText(a.getTitle().value_or(""));
  // Reads the frame back and changes the height alone, so the position and width from the
  // constructor survive each reuse.
  auto titleFrame = lblTitle_->frame();
  titleFrame.size.height = layout->sideTitleHeight();
  lblTitle_->setFrame(titleFrame);
  ImageViewExtension::tqn_setImageWithUrl(*imgIcon_, thumbnailUrl(a.getPhotoThumbnail().value_or("")),
                                          kImageDefault);
  fillTexts(a);

  const bool pinned = RelaxRowText::topType(a) == 1;
  const bool choice = RelaxRowText::selected(a) == 1;
  const bool theme = RelaxRowText::type(a) == 2;
  const double tagY = imgIcon_->frame().maxY() - 17;
  // The choice tag has two places, so its frame is set again whenever it shows: after the pinned
  // tag with a gap of 10 (x 137 + 39 + 10 = 186 on a width of 375), or, without a pinned tag, at
  // the title's left edge where that tag would be.
  if (pinned) {
    topImageView_->setHidden(false);
    if (choice) {
      choiceImageView_->setFrame({topImageView_->frame().maxX() + 10, topImageView_->frame().y(), 39, 17});
      choiceImageView_->setHidden(false);
    } else {
      choiceImageView_->setHidden(true);
    }
  } else if (choice) {
    choiceImageView_->setFrame({lblTitle_->frame().x(), tagY, 39, 17});
    choiceImageView_->setHidden(false);
    topImageView_->setHidden(true);
  } else {
    topImageView_->setHidden(true);
    choiceImageView_->setHidden(true);
  }
  themeImageView_->setHidden(!theme);
  // The time shares the bottom left corner with the tags, so any one of them hides it.
  timeLabel_->setHidden(pinned || choice || theme);
}

// The content view keeps the advert view alive and the cell holds it weakly, hence the lock()
// before each use.
RelaxAdvertCell::RelaxAdvertCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : RelaxBaseCell(style, std::move(reuseIdentifier)) {
  auto advert = std::make_shared<AdvertView>(contentView()->bounds());
  contentView()->addSubview(advert);
  advertView_ = advert;
}

// The cell's final size is not known in the constructor, so the advert view is fitted again at
// each layout pass. The rendered view in ydView_ is not touched here; setModel gives it its size.
void RelaxAdvertCell::layoutSubviews() {
  RelaxBaseCell::layoutSubviews();
  if (auto advert = advertView_.lock()) advert->setFrame(bounds());
}

// The previous rendered view is taken out before the null check, so even a null article does not
// leave another advert's view on the cell.
void RelaxAdvertCell::setModel(std::shared_ptr<RelaxArticleBase> model) {
  RelaxBaseCell::setModel(model);
  if (auto old = ydView_.lock()) old->removeFromSuperview();
  ydView_.reset();
  if (!model) return;
  const auto& companions = RelaxArticleBaseAdvert::companions(*model);
  if (companions.YD) {
    auto rendered = std::dynamic_pointer_cast<ui::View>(companions.YD->renderedView());
    if (rendered) {
      const auto layout = RelaxArticleBaseAdvert::relaxLayout(model);
      rendered->setFrame({0, 0, ui::Screen::size().width, layout->cellHeight()});
      // Added after the advert view and therefore drawn above it; the advert view stays in place
      // underneath for the next article.
      contentView()->addSubview(rendered);
      ydView_ = rendered;
    }
    return;
  }
  if (auto advert = advertView_.lock()) advert->setModel(model);
}
