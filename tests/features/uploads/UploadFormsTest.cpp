// The upload forms' choices, the option list, the book form and the barcode step.
#include "features/uploads/SelectInfoListViewController.h"
#include "features/uploads/UploadBookInfoViewController.h"
#include "features/uploads/UploadCoverViewController.h"
#include "features/uploads/UploadInfoModel.h"
#include "features/uploads/UploadScanViewController.h"
#include "framework/base/QUtf16.h"
#include "tests/features/uploads/UploadFixture.h"

namespace uploadtest {
namespace {

// Drives the upload forms through their screens and checks what ends up in the model, the book
// record and the requests. The constructor gives the reference lists first, because names and
// option rows are looked up in them. The option lists write their choices into an UploadInfoModel,
// the book form checks it for gaps and passes it on as the answer of the cover step, and the
// barcode step leads to either of these two screens. The screens share one navigation stack, so a
// test that opens several pops back in between.
class UploadFormsTest : public UploadFixture {
 protected:
  UploadFormsTest() { giveReferenceLists(); }

  std::shared_ptr<SelectInfoListViewController> openList(const std::shared_ptr<UploadInfoModel>& model,
                                                         std::uint64_t type) {
    return pushScreen<SelectInfoListViewController>(std::string(SelectInfoListViewController::kClassName),
                                                    [&](SelectInfoListViewController& list) {
                                                      list.setInfoModel(model);
                                                      list.setType(type);
                                                    });
  }
  std::vector<std::string> rowNames(const SelectInfoListViewController& list) const {
    std::vector<std::string> names;
    for (const auto& item : list.dataSource()) names.push_back(item->name());
    return names;
  }
  // The rows whose tick shows.
  std::vector<int> tickedRows(const SelectInfoListViewController& list) const {
    std::vector<int> rows;
    for (const auto& cell : list.tableView()->visibleCells()) {
      auto row = std::dynamic_pointer_cast<SelectInfoCell>(cell);
      // A choice shows as the highlighted state of the cell's tick. Only visible cells are looked
      // at, so this suits lists that need no scrolling; the ones compared here have at most four
      // rows.
      if (row && row->tick()->isHighlighted()) rows.push_back(list.tableView()->indexPathForCell(*row)->row);
    }
    return rows;
  }
};

TEST_F(UploadFormsTest, NamesAreTheOnesSetElseLookedUpByIdElseNone) {
  UploadInfoModel fresh;
  // EXPECT_FALSE on an optional passes only without a value, so an empty string would fail it. An
  // untouched model has none of these names except the term, which starts as 上.
  EXPECT_FALSE(fresh.grade());
  EXPECT_FALSE(fresh.subject());
  EXPECT_FALSE(fresh.bookVersion());
  EXPECT_FALSE(fresh.schoolYear());
  EXPECT_FALSE(fresh.paperType());
  EXPECT_FALSE(fresh.halfGrade());
  EXPECT_EQ(fresh.volumes(), "上");

  struct Case {
    std::function<void(UploadInfoModel&)> set;
    std::function<std::optional<std::string>(const UploadInfoModel&)> read;
    // An optional, so that the empty name given for an id the list lacks stays distinct from no
    // value at all.
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {[](UploadInfoModel& m) { m.setGradeID(17); }, [](const UploadInfoModel& m) { return m.grade(); }, "七年级"},
      {[](UploadInfoModel& m) { m.setSubjectID(-1); }, [](const UploadInfoModel& m) { return m.subject(); }, ""},
      {[](UploadInfoModel& m) { m.setSubjectID(0); }, [](const UploadInfoModel& m) { return m.subject(); }, ""},
      {[](UploadInfoModel& m) { m.setBookVersionID(8); }, [](const UploadInfoModel& m) { return m.bookVersion(); },
       "北师大版"},
      {[](UploadInfoModel& m) {
         // The id alone would give 七年级, so reading 自定 shows that a name set by hand wins over the
         // lookup.
         m.setGradeID(17);
         m.setGrade("自定");
       },
       [](const UploadInfoModel& m) { return m.grade(); }, "自定"},
      {[](UploadInfoModel& m) { m.setVolumesID(2); }, [](const UploadInfoModel& m) { return m.volumes(); }, "下"},
      {[](UploadInfoModel& m) { m.setVolumesID(3); }, [](const UploadInfoModel& m) { return m.volumes(); }, ""},
      {[](UploadInfoModel& m) {
         // The reset has to drop this name, as a kept 旧 would win over the lookup. The id 5 finds
         // no name, so the result is empty.
         m.setHalfGrade("旧");
         m.resetHalfGrade(5);
       },
       [](const UploadInfoModel& m) { return m.halfGrade(); }, ""},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // A new model for each case, so a name set in one cannot hide a lookup in the next.
    UploadInfoModel model;
    cases[i].set(model);
    EXPECT_EQ(cases[i].read(model), cases[i].expected) << "case " << i;
  }
}

TEST_F(UploadFormsTest, TheOptionListShowsItsTypesSourceAndTicksTheCurrentChoice) {
  struct Case {
    std::uint64_t type;
    std::function<void(UploadInfoModel&)> choose;
    std::vector<std::string> rows;
    // Row positions from 0, not ids: book version 8 stands in the second row, so the expected tick
    // is {1}.
    std::vector<int> ticked;
    bool strip;
  };
  // Type 21 lists the same grades as type 2 and adds the term strip. Types 4 and 9 give an open
  // but empty list, not a failure.
  const std::vector<Case> cases = {
      {1, [](UploadInfoModel& m) { m.setBookVersionID(8); }, {"人教版", "北师大版"}, {1}, false},
      // Grades of a type above 2 are left out.
      {2, [](UploadInfoModel&) {}, {"一年级", "七年级", "高一"}, {}, false},
      {21, [](UploadInfoModel& m) { m.setGradeID(21); }, {"一年级", "七年级", "高一"}, {2}, true},
      {3, [](UploadInfoModel& m) { m.setSubjectID(2); }, {"语文", "数学", "英语"}, {1}, false},
      {5, [](UploadInfoModel& m) { m.setVersion("2016"); }, {"2014", "2015", "2016", "2017"}, {2}, false},
      {4, [](UploadInfoModel&) {}, {}, {}, false},
      {9, [](UploadInfoModel&) {}, {}, {}, false},
  };
  for (const auto& c : cases) {
    auto model = std::make_shared<UploadInfoModel>();
    c.choose(*model);
    auto list = openList(model, c.type);
    ASSERT_TRUE(list);
    EXPECT_EQ(rowNames(*list), c.rows) << "type " << c.type;
    EXPECT_EQ(tickedRows(*list), c.ticked) << "type " << c.type;
    EXPECT_EQ(list->termView() != nullptr, c.strip) << "type " << c.type;
    // Back to the root, so the next list does not pile up on this one.
    navigation()->popToRootViewControllerAnimated(false);
    settle();
  }
}

TEST_F(UploadFormsTest, TheTermStripWritesTheTermAtOnceAndARowWritesItsChoiceAndPops) {
  auto model = std::make_shared<UploadInfoModel>();
  model->setVolumesID(2);
  auto list = openList(model, SelectInfoListViewController::kGradeWithTerm);
  ASSERT_TRUE(list);
  // The strip counts from 0 and the term ids from 1, so term 2 is index 1. The tap below chooses
  // index 0 and writes term 1.
  EXPECT_EQ(list->termView()->selectedIndex(), 1);
  ASSERT_TRUE(d_.tap(byText("上学期")));
  settle();
  // Written with no row chosen, so a user who leaves the list now keeps the new term.
  EXPECT_EQ(model->volumesID(), 1);
  EXPECT_EQ(d_.topController(), list);  // still open

  // A touch shows no highlight; the tap writes the grade and pops.
  ASSERT_TRUE(d_.tap(byText("七年级")));
  settle();
  EXPECT_EQ(model->gradeID(), 17);
  EXPECT_EQ(model->grade(), "七年级");
  EXPECT_NE(d_.topController(), list);
}

TEST_F(UploadFormsTest, TheBookFormShowsUnsetRowsAndChecksInOrder) {
  auto form = pushScreen<UploadBookInfoViewController>(std::string(UploadBookInfoViewController::kClassName));
  ASSERT_TRUE(form);
  const auto texts = d_.visibleTexts();
  // Four rows start unset: version, grade, subject and year. The name is not among them, as its
  // empty field shows a placeholder instead.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "未设置"), 4);
  EXPECT_EQ(form->textField()->placeholder(), "请输入课本名称");

  // Each step fills one more row; the next press names the first one missing.
  struct Step {
    std::function<void()> fill;
    const char* message;
  };
  // A name of three spaces counts as no name. A subject id of -1 is set but has no name in the
  // list, so it counts as missing too, and the message stays the same until 2 is set.
  const std::vector<Step> steps = {
      {[] {}, "请输入课本名称"},
      {[&] { form->textField()->setText("   "); }, "请输入课本名称"},
      {[&] { form->textField()->setText("数学"); }, "请选择配套版本"},
      {[&] { form->infoModel()->setBookVersionID(5); }, "请选择年级"},
      {[&] { form->infoModel()->setGradeID(17); }, "请选择科目"},
      {[&] { form->infoModel()->setSubjectID(-1); }, "请选择科目"},  // an id the list lacks
      {[&] { form->infoModel()->setSubjectID(2); }, "请选择课本年份"},
  };
  for (const auto& step : steps) {
    step.fill();
    // failedCheck() gives the first gap in the order name, version, grade, subject, year, and no
    // value once nothing is missing.
    EXPECT_EQ(form->failedCheck(), std::optional<std::string>(step.message));
  }
  form->infoModel()->setVersion("2015");
  EXPECT_FALSE(form->failedCheck());
  ASSERT_TRUE(d_.tap(byText("下一步")));
  settle();
  auto cover = d_.top<UploadCoverViewController>();
  ASSERT_TRUE(cover);
  EXPECT_EQ(cover->type(), UploadCoverViewController::kFromBookForm);
  const auto& answer = cover->answer();
  // The form was opened without a code, so the answer has none.
  EXPECT_FALSE(answer->hasBarCode());
  EXPECT_EQ(answer->getBookName(), "数学");
  EXPECT_EQ(answer->getGradeId(), 17);
  // This test never sets the term. It is the starting value 1, whose name is 上.
  EXPECT_EQ(answer->getVolumesId(), 1);
  EXPECT_EQ(answer->getSubjectId(), 2);
  EXPECT_EQ(answer->getBookVersionId(), 5);
  EXPECT_EQ(answer->getVersion(), "2015");
}

TEST_F(UploadFormsTest, TheGradeRowShowsItsTermAlsoWhenOnlyTheStripChanged) {
  auto form = pushScreen<UploadBookInfoViewController>(std::string(UploadBookInfoViewController::kClassName));
  ASSERT_TRUE(d_.tap(byText("年级")));
  settle();
  ASSERT_TRUE(d_.tap(byText("七年级")));
  settle();
  // The row joins the grade and the term. No term was chosen yet, so the starting one, 上, is added
  // to 七年级.
  EXPECT_TRUE(d_.isShown(byText("七年级上")));
  ASSERT_TRUE(d_.tap(byText("年级")));
  settle();
  ASSERT_TRUE(d_.tap(byText("下学期")));
  settle();
  // The strip leaves the list open and no row is tapped, so the way back is a plain pop. The form
  // has to refresh its row on this road too, not just after a row was chosen.
  navigation()->popViewControllerAnimated(true);
  settle();
  EXPECT_TRUE(d_.isShown(byText("七年级下")));
}

TEST_F(UploadFormsTest, TheNameKeepsTwentyUnitsAtACharacterBoundaryAfterTheComposition) {
  // 25 letters of one UTF-16 unit each keep the first 20. In the next check 19 characters and an
  // emoji make 19 + 2 = 21 units; a cut at 20 would fall inside the pair, so the whole emoji goes
  // and 19 units stay.
  EXPECT_EQ(UploadBookInfoViewController::cutName("abcdefghijklmnopqrstuvwxy"), "abcdefghijklmnopqrst");
  // A character outside the basic plane is two units: never split.
  EXPECT_EQ(UploadBookInfoViewController::cutName("一二三四五六七八九十一二三四五六七八九\U0001F600"),
            "一二三四五六七八九十一二三四五六七八九");
  auto form = pushScreen<UploadBookInfoViewController>(std::string(UploadBookInfoViewController::kClassName));
  ASSERT_TRUE(d_.tap(form->textField()));
  // With this keyboard the letters are typed without a composition, so the limit is already
  // applied when the typing ends.
  d_.setKeyboardLanguage("en-US");
  ASSERT_TRUE(d_.type("abcdefghijklmnopqrstuvwxy"));
  EXPECT_EQ(form->textField()->text(), "abcdefghijklmnopqrst");

  // 19 units, one below the limit. Composing shu then adds three letters, 19 + 3 = 22, and a cut
  // at that point would break into the text the input method is still working on.
  form->textField()->setText("一二三四五六七八九十一二三四五六七八九");
  d_.setKeyboardLanguage("zh-Hans");
  ASSERT_TRUE(d_.compose("shu"));
  EXPECT_GT(qtext::utf16Length(form->textField()->text()), 20u);  // waits while composing
  // The commit ends the composition, and the limit that was held back is applied now.
  ASSERT_TRUE(d_.commitComposition());
  EXPECT_EQ(qtext::utf16Length(form->textField()->text()), 20u);
}

TEST_F(UploadFormsTest, OnlyThirteenDigitCodesStartingWith9787Pass) {
  // A code needs 13 characters, digits only, with 9787 in front. 978711111111 has 12 digits and
  // 97871111111112 has 14; the one with a space has 13 characters but only 12 digits.
  // 9780111111111 has the right length and fails on its fourth digit.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"9787111111111", true},  {"9787000000000", true}, {"9780111111111", false}, {"978711111111", false},
      {"9787 11111111", false}, {"", false},             {"97871111111112", false}, {"96385074", false},
  };
  for (const auto& [code, valid] : cases) EXPECT_EQ(UploadScanViewController::validateCode(code), valid) << code;

  auto scan = pushScreen<UploadScanViewController>(std::string(UploadScanViewController::kClassName));
  scan->codeField()->setText("9780111111111");
  ASSERT_TRUE(d_.tap(byText("下一步")));
  EXPECT_TRUE(d_.isShown(byText("请输入正确的条形编码")));
  // Gives a request time to go out, so the empty list below means that the screen itself held the
  // code back.
  d_.advance(std::chrono::seconds(2));
  EXPECT_TRUE(requestsOf(110019).empty());
}

TEST_F(UploadFormsTest, AScanTakesTheFirstCodeStopsTheCameraAndAnEan8FailsTheCheck) {
  auto camera = std::make_shared<svc::ScriptedCameraSource>();
  // The factory hands out the very camera the test holds, so the test can feed it codes and watch
  // whether it runs. It is set before the screen is pushed.
  UploadScanViewController::setCameraFactory([camera] { return camera; });
  auto scan = pushScreen<UploadScanViewController>(std::string(UploadScanViewController::kClassName));
  ASSERT_TRUE(d_.tap(scan->scanBtn()));
  EXPECT_TRUE(camera->isRunning());
  // Both codes come in one delivery. The first is taken although the second would pass the check:
  // the scan does not filter, and the next step refuses the code.
  camera->showCodes({{svc::CodeType::Ean8, "96385074"}, {svc::CodeType::Ean13, "9787111111111"}});
  d_.runUntilIdle();
  // With the camera stopped, no later code can overwrite the one in the field.
  EXPECT_FALSE(camera->isRunning());
  EXPECT_EQ(scan->codeField()->text(), "96385074");
  ASSERT_TRUE(d_.tap(byText("下一步")));
  EXPECT_TRUE(d_.isShown(byText("请输入正确的条形编码")));
  d_.advance(std::chrono::seconds(2));
  // The rescan picture covers the preview; a tap scans again.
  ASSERT_TRUE(d_.tap(scan->scanBtn()));
  EXPECT_TRUE(camera->isRunning());
  camera->showCodes({{svc::CodeType::Ean13, "9787222222222"}});
  d_.runUntilIdle();
  // The new scan replaces the refused code; it is not added to the old text.
  EXPECT_EQ(scan->codeField()->text(), "9787222222222");
}

TEST_F(UploadFormsTest, TheCameraRunsUnderALaterStepUntilTheScreenIsReleased) {
  auto camera = std::make_shared<svc::ScriptedCameraSource>();
  UploadScanViewController::setCameraFactory([camera] { return camera; });
  // Tells whether the screen is gone without keeping it alive. The block below limits the life of
  // the test's own strong reference, which would otherwise hold the screen to the end.
  std::weak_ptr<UploadScanViewController> weak;
  {
    auto scan = pushScreen<UploadScanViewController>(std::string(UploadScanViewController::kClassName));
    weak = scan;
    ASSERT_TRUE(d_.tap(scan->scanBtn()));
    ASSERT_TRUE(camera->isRunning());
    signInPupil();
    // The code has a valid form, but no book was registered for it, so the next screen is the book
    // form.
    scan->codeField()->setText("9787333333333");
    ASSERT_TRUE(d_.tap(byText("下一步")));
    ASSERT_TRUE(waitFor(110019, 1));
    settle();
    EXPECT_TRUE(d_.top<UploadBookInfoViewController>());
    // The scan screen is covered but still on the stack, and being covered does not stop its
    // camera.
    EXPECT_TRUE(camera->isRunning());
    navigation()->popViewControllerAnimated(true);
    settle();
    EXPECT_TRUE(camera->isRunning());
    // The pop before removed only the form; this one takes the scan screen itself off the stack.
    navigation()->popViewControllerAnimated(false);
    settle();
  }
  // Work still in the queue could hold the screen, so it is run before the release is checked.
  d_.runUntilIdle();
  EXPECT_TRUE(weak.expired());
  // The test still holds the camera and can read its state after the screen is gone. The stop
  // comes with the release of the screen, not with its being covered.
  EXPECT_FALSE(camera->isRunning());
}

TEST_F(UploadFormsTest, AKnownCodeOpensTheCoverStepWithTheServersRecordAnUnknownOneTheForm) {
  signInPupil();
  // The record carries a cover_photo, so the check on hasCoverPhoto() below has something that
  // must be left out.
  uploads_.addKnownBook("9787111111111", {{"id", 77}, {"book_name", "语文同步练习"}, {"bar_code", "9787111111111"},
                                          {"cover_photo", "server_cover.jpg"}});
  auto scan = pushScreen<UploadScanViewController>(std::string(UploadScanViewController::kClassName));
  scan->codeField()->setText("9787111111111");
  ASSERT_TRUE(d_.tap(byText("下一步")));
  ASSERT_TRUE(waitFor(110019, 1));
  settle();
  EXPECT_EQ(lastArgs(110019), json::parse(R"(["9787111111111",0])"));
  auto cover = d_.top<UploadCoverViewController>();
  ASSERT_TRUE(cover);
  EXPECT_EQ(cover->type(), UploadCoverViewController::kKnownBook);
  EXPECT_EQ(cover->answer()->getBookName(), "语文同步练习");
  // The server's file names are never sent back as photos of this flow.
  EXPECT_FALSE(cover->answer()->hasCoverPhoto());

  // Back to the scan screen, which takes the second code without being opened anew.
  navigation()->popViewControllerAnimated(false);
  settle();
  scan->codeField()->setText("9787444444444");
  ASSERT_TRUE(d_.tap(byText("下一步")));
  // The count includes the first lookup, so 2 waits for the second one.
  ASSERT_TRUE(waitFor(110019, 2));
  settle();
  auto form = d_.top<UploadBookInfoViewController>();
  ASSERT_TRUE(form);
  // The unknown code is not lost: the form takes it over, while a form opened without a scan has
  // none.
  EXPECT_EQ(form->barCode(), std::optional<std::string>("9787444444444"));
}

}  // namespace
}  // namespace uploadtest
