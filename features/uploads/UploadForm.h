#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/base/BaseViewController.h"
#include "features/uploads/UploadInfoModel.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

// What the upload screens share: the book and paper forms' grouped list, its
// red "next" footer, its rows and the option list a row opens; and the
// prompt and the bottom "next" button of the scan, cover and CIP steps.
namespace UploadForm {

// The form's grouped list from the bar down, 50 a row, on the light grey,
// with the form as its source and delegate (not yet in the view).
std::shared_ptr<ui::TableView> makeTable(BaseViewController& form);
// A red button titled `title` 60 down a 100 high footer of the list, running
// `next` when tapped.
void addNextFooter(ui::TableView& table, const std::string& title, std::function<void()> next);
// A reused row of `identifier`, else a new value row with the form's fonts;
// `made`, when given, tells which.
std::shared_ptr<ui::TableViewCell> dequeueRow(ui::TableView& table, const char* identifier, bool* made = nullptr);
// Pushes the option list of type `type` for the row titled `title`, writing
// into `model`.
void openOptions(BaseViewController& form, const std::string& title, std::shared_ptr<UploadInfoModel> model,
                 std::uint64_t type);

// The grey centred prompt of a step, in 16, any number of lines.
std::shared_ptr<ui::Label> makePrompt(const ui::Rect& frame, const std::string& text);
// The red button titled `title` at the foot of a step, `height` high and one
// height above the bottom, running `next` when tapped.
void addBottomNextButton(ui::View& view, const std::string& title, double height, std::function<void()> next);

}  // namespace UploadForm
