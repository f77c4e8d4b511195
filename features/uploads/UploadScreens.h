#pragma once

// The screens of adding answers and uploading their pages, put into the
// screen registry over their placeholders: the barcode step, the book form,
// the option list, the cover and CIP steps and the page upload. Later calls
// do nothing. Main thread.
namespace UploadScreens {

void registerScreens();

}  // namespace UploadScreens
