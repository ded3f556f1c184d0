/*
 * Keeps the list that pages register in and builds the gallery's form from it, one tab sheet per
 * page. A page registered after the form is built gets no tab, as the form works from a sorted
 * copy of the list.
 */
#include <algorithm>

#include "gallery/GalleryPage.h"
#include "support/ApplicationWorkUnit.h"
#include "toolkit/ComCtrls.h"
#include "toolkit/Forms.h"

std::vector<GalleryPage>& GalleryPages() {
  // Made on the first call, so a registration during static initialisation finds it whichever
  // source file's statics run first.
  static std::vector<GalleryPage> pages;
  return pages;
}

TForm* CreateGalleryWindow() {
  auto* form = new TForm(nullptr);
  form->SetName("GalleryForm");
  form->SetCaption("Zirvane controls gallery");
  form->SetBounds(100, 100, 760, 560);
  ApplyColourScheme(form);

  auto* tabs = new TPageControl(form);
  tabs->SetName("GalleryTabs");
  tabs->SetParent(form);
  tabs->SetBounds(4, 4, form->ClientWidth() - 8, form->ClientHeight() - 8);
  tabs->SetAnchors(akLeft | akTop | akRight | akBottom);
  auto pages = GalleryPages();
  std::sort(pages.begin(), pages.end(), [](const GalleryPage& a, const GalleryPage& b) { return a.Title < b.Title; });
  for (const GalleryPage& page : pages) {
    auto* host = new TTabSheet(form);
    host->SetCaption(page.Title);
    host->SetPageControl(tabs);
    host->SetColor(form->Color());
    page.Build(form, host);
    ApplyColourScheme(form);
  }
  return form;
}
