// ControlGallery: the maker's controls, one tab each, for trying them by hand.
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

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  app.SetTitle("Control Gallery");
  auto* form = new TForm(nullptr);
  form->SetName("GalleryForm");
  form->SetCaption("Zirvane controls gallery");
  form->SetBounds(100, 100, 760, 560);
  app.CreateForm(form);
  ApplyColourScheme(form);

  auto* tabs = new QTabWidget(form);
  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(tabs);
  auto pages = GalleryPages();
  std::sort(pages.begin(), pages.end(), [](const GalleryPage& a, const GalleryPage& b) { return a.Title < b.Title; });
  for (const GalleryPage& page : pages) {
    auto* host = new PageHost(form);
    host->SetColor(form->Color());
    page.Build(form, host);
    ApplyColourScheme(form);
    tabs->addTab(host, QString::fromStdString(page.Title));
  }
  return app.Run();
}
