#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "gallery/GalleryPage.h"
#include "support/ApplicationWorkUnit.h"
#include "toolkit/Forms.h"

std::vector<GalleryPage>& GalleryPages() {
  static std::vector<GalleryPage> pages;
  return pages;
}

namespace {

// A plain host for one page's controls.
class PageHost : public TWinControl {
 public:
  explicit PageHost(TComponent* owner) : TWinControl(owner) { setAutoFillBackground(true); }
};

}  // namespace

TForm* CreateGalleryWindow() {
  auto* form = new TForm(nullptr);
  form->SetName("GalleryForm");
  form->SetCaption("Zirvane controls gallery");
  form->SetBounds(100, 100, 760, 560);
  ApplyColourScheme(form);

  auto* tabs = new QTabWidget(form);
  tabs->setObjectName("GalleryTabs");
  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(tabs);
  auto pages = GalleryPages();
  std::sort(pages.begin(), pages.end(), [](const GalleryPage& a, const GalleryPage& b) { return a.Title < b.Title; });
  for (const GalleryPage& page : pages) {
    auto* host = new PageHost(form);
    host->setObjectName(QString::fromStdString(page.Title));
    host->SetColor(form->Color());
    page.Build(form, host);
    ApplyColourScheme(form);
    tabs->addTab(host, QString::fromStdString(page.Title));
  }
  return form;
}
