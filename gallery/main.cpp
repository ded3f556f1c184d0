// ControlGallery: the maker's controls, one tab each, for trying them by hand.
#include "gallery/GalleryPage.h"
#include "toolkit/Forms.h"

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  app.SetTitle("Control Gallery");
  app.CreateForm(CreateGalleryWindow());
  return app.Run();
}
