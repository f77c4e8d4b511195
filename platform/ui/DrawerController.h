#pragma once

#include <functional>
#include <memory>

#include "platform/ui/ViewController.h"

namespace ui {

class DrawerController;
class GestureRecognizer;
class GestureRecognizerDelegate;
class PanGestureRecognizer;
class TapGestureRecognizer;

// Same values as the container the screens were written against.
enum class DrawerSide { None = 0, Left = 1, Right = 2 };

// Which gestures open the drawer (bit set).
struct OpenDrawerGesture {
  static constexpr unsigned None = 0;
  static constexpr unsigned PanningNavigationBar = 1u << 1;
  static constexpr unsigned PanningCenterView = 1u << 2;
  static constexpr unsigned BezelPanningCenterView = 1u << 3;
  static constexpr unsigned Custom = 1u << 4;
  static constexpr unsigned All = PanningNavigationBar | PanningCenterView | BezelPanningCenterView | Custom;
};

// Which gestures close it (bit set).
struct CloseDrawerGesture {
  static constexpr unsigned None = 0;
  static constexpr unsigned PanningNavigationBar = 1u << 1;
  static constexpr unsigned PanningCenterView = 1u << 2;
  static constexpr unsigned BezelPanningCenterView = 1u << 3;
  static constexpr unsigned TapNavigationBar = 1u << 4;
  static constexpr unsigned TapCenterView = 1u << 5;
  static constexpr unsigned PanningDrawerView = 1u << 6;
  static constexpr unsigned Custom = 1u << 7;
  static constexpr unsigned All = PanningNavigationBar | PanningCenterView | BezelPanningCenterView |
                                  TapNavigationBar | TapCenterView | PanningDrawerView | Custom;
};

// One step of a horizontal drag over the drawer, in the drawer view's coordinates.
struct DrawerPan {
  enum class Phase { Began, Changed, Ended, Cancelled };
  Phase phase = Phase::Began;
  Point location;
  double translationX = 0;  // since the drag began
  double velocityX = 0;     // points per second
};

// Stands in front of the drawer's pan handling and its change of the open
// side, the way the application wraps them. Calling `proceed` runs the
// drawer's own behaviour. One per process.
class DrawerInterceptor {
 public:
  virtual ~DrawerInterceptor() = default;
  virtual void panGestureCallback(DrawerController& drawer, const DrawerPan& pan,
                                  const std::function<void()>& proceed);
  virtual void setOpenSide(DrawerController& drawer, DrawerSide side, const std::function<void()>& proceed);
};

// Holds the centre's view and, while open, shows the centre's content
// without letting touches reach it: a tap there may close the drawer.
class DrawerCenterContainerView : public View {
  UI_CLASS(DrawerCenterContainerView, View)

 public:
  explicit DrawerCenterContainerView(std::weak_ptr<DrawerController> drawer) : drawer_(std::move(drawer)) {}
  std::shared_ptr<View> hitTest(Point point) override;

 private:
  std::weak_ptr<DrawerController> drawer_;
};

// A centre controller with a drawer on the left beneath it: opening slides
// the centre to the right by the drawer's width. The drawer controller hears
// viewWillAppear when it starts to show and viewDidDisappear once covered
// again; the centre stays on screen throughout.
//
// Opening and closing run for distance / kAnimationVelocity seconds (at
// least kMinimumAnimationDuration) on the main queue's clock; the open side
// changes at the end, before the completion. Gestures follow the two masks:
// shouldBeginPan and closesOnTap tell what a touch at a place would do, and
// panGestureCallback / handleTap carry them out. A pan recogniser on the
// drawer's view and a tap recogniser on the centre (on while open) call them.
class DrawerController : public ViewController {
  UI_CLASS(DrawerController, ViewController)

 public:
  static constexpr double kAnimationVelocity = 840;
  static constexpr double kMinimumAnimationDuration = 0.15;
  static constexpr double kDefaultMaximumDrawerWidth = 280;
  // A pan this close to the centre's left edge is a bezel pan.
  static constexpr double kBezelRange = 20;
  // The top of the centre, where every screen draws its bar.
  static constexpr double kNavigationBarHeight = 64;
  // A drag that ends faster than this opens or closes whatever the position.
  static constexpr double kFlickVelocity = 200;

  using Completion = std::function<void(bool finished)>;
  using VisualStateBlock = std::function<void(DrawerController&, DrawerSide, double percentVisible)>;

  DrawerController();
  ~DrawerController() override;
  // `initWithCenterViewController:leftDrawerViewController:`.
  static std::shared_ptr<DrawerController> create(const std::shared_ptr<ViewController>& center,
                                                  const std::shared_ptr<ViewController>& left);

  std::shared_ptr<ViewController> centerViewController() const { return center_; }
  void setCenterViewController(const std::shared_ptr<ViewController>& center);
  std::shared_ptr<ViewController> leftDrawerViewController() const { return left_; }
  // Replacing it while open shows the new one in its place.
  void setLeftDrawerViewController(const std::shared_ptr<ViewController>& left);

  double maximumLeftDrawerWidth() const { return maximumLeftDrawerWidth_; }
  void setMaximumLeftDrawerWidth(double width);
  bool showsShadow() const { return showsShadow_; }
  void setShowsShadow(bool shows) { showsShadow_ = shows; }
  unsigned openDrawerGestureModeMask() const { return openMask_; }
  void setOpenDrawerGestureModeMask(unsigned mask) { openMask_ = mask; }
  unsigned closeDrawerGestureModeMask() const { return closeMask_; }
  void setCloseDrawerGestureModeMask(unsigned mask) { closeMask_ = mask; }
  // Runs whenever the drawer moves, with how much of it shows (0...1).
  void setDrawerVisualStateBlock(VisualStateBlock block) { visualState_ = std::move(block); }
  // The drawer moves at 1 / factor of the centre's speed, starting partly hidden.
  static VisualStateBlock parallaxVisualState(double factor);

  DrawerSide openSide() const { return openSide_; }
  // How far the centre has moved right.
  double visibleLeftDrawerWidth() const { return visibleWidth_; }
  bool isAnimatingDrawer() const { return animating_; }

  // Only the left side exists. While the drawer moves, these are refused
  // with completion(false).
  void openDrawerSide(DrawerSide side, bool animated, Completion completion = {});
  void closeDrawerAnimated(bool animated, Completion completion = {});
  void toggleDrawerSide(DrawerSide side, bool animated, Completion completion = {});

  // Whether a drag starting at `location` (this view's coordinates) moves the drawer now.
  bool shouldBeginPan(Point location) const;
  // Whether a tap at `location` closes it now.
  bool closesOnTap(Point location) const;
  // The pan gesture's action (through the interceptor).
  void panGestureCallback(const DrawerPan& pan);
  // A tap on the centre while open.
  void handleTap(Point location);

  std::shared_ptr<ViewController> visibleChildViewController() const override { return center_; }
  // Made with the view.
  const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }
  const std::shared_ptr<TapGestureRecognizer>& tapGestureRecognizer() const { return tap_; }

  static std::shared_ptr<DrawerInterceptor> setInterceptor(std::shared_ptr<DrawerInterceptor> interceptor);

 protected:
  void loadView() override;
  void viewWillLayoutSubviews() override;
  std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;
  // The container's own change of the open side (the interceptor wraps it).
  virtual void applyOpenSide(DrawerSide side) { openSide_ = side; }

 private:
  void changeOpenSide(DrawerSide side);
  void handlePan(const DrawerPan& pan);
  void moveTo(double visibleWidth);
  void animateTo(double visibleWidth, bool animated, Completion completion);
  void prepareLeft(bool animated);
  bool leftShown() const;
  void layoutContainers();
  void installGestures();
  void panAction(GestureRecognizer& recognizer);

  std::shared_ptr<ViewController> center_;
  std::shared_ptr<ViewController> left_;
  std::shared_ptr<View> leftContainer_;
  std::shared_ptr<DrawerCenterContainerView> centerContainer_;
  std::shared_ptr<PanGestureRecognizer> pan_;
  std::shared_ptr<TapGestureRecognizer> tap_;
  std::shared_ptr<GestureRecognizerDelegate> gestureDelegate_;
  double maximumLeftDrawerWidth_ = kDefaultMaximumDrawerWidth;
  bool showsShadow_ = true;
  unsigned openMask_ = OpenDrawerGesture::None;
  unsigned closeMask_ = CloseDrawerGesture::None;
  VisualStateBlock visualState_;
  DrawerSide openSide_ = DrawerSide::None;
  double visibleWidth_ = 0;
  double panStartWidth_ = 0;
  bool panning_ = false;
  bool animating_ = false;
  std::uint64_t moveId_ = 0;
};

}  // namespace ui
