#pragma once
// The gallery's pages: each control's file registers one page that shows the control in
// its main styles beside controls that change its properties.
#include <functional>
#include <string>
#include <vector>

class TForm;
class TWinControl;

struct GalleryPage {
  std::string Title;
  // Builds the page's controls on the given host (a panel filling the page), owned by form.
  std::function<void(TForm* form, TWinControl* host)> Build;
};

std::vector<GalleryPage>& GalleryPages();

struct GalleryPageRegistration {
  explicit GalleryPageRegistration(GalleryPage page) { GalleryPages().push_back(std::move(page)); }
};

// The gallery's window: one tab per page, in the order of their titles, with the colour
// scheme applied. Not yet shown.
TForm* CreateGalleryWindow();
