#include "toolkit/DrawingSurface.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include "toolkit/qt/QtGraphics.h"

// Shows the surface's picture. It takes no input, so the pointer keeps talking to the
// control that captured it.
class TDrawingSurface::Overlay : public QWidget {
 public:
  Overlay(QWidget* parent, Qt::WindowFlags flags, const QImage& picture) : QWidget(parent, flags), picture_(picture) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(e->rect(), picture_, e->rect());
  }

 private:
  const QImage& picture_;
};

TDrawingSurface::TDrawingSurface(QWidget* window) : window_(window), screen_(window == nullptr) {
  Overlay* overlay;
  if (window) {
    original_ = window->grab(window->rect()).toImage().convertToFormat(QImage::Format_RGB32);
    shown_ = original_.copy();
    overlay = new Overlay(window, {}, shown_);
    overlay->setGeometry(window->rect());
  } else {
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect area = screen ? screen->virtualGeometry() : QRect();
    origin_ = {area.x(), area.y()};
    original_ = PictureOfScreen(area);
    shown_ = original_.copy();
    overlay = new Overlay(nullptr,
                          Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                              Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput,
                          shown_);
    overlay->setGeometry(area);
  }
  canvas_.SetTarget(PixelsOfImage(shown_));
  overlay_ = overlay;
  overlay->show();
  overlay->raise();
}

TDrawingSurface::~TDrawingSurface() { delete overlay_.data(); }

QImage TDrawingSurface::PictureOfScreen(const QRect& area) {
  if (area.isEmpty()) return {};
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QImage shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    if (!shot.isNull()) return shot.convertToFormat(QImage::Format_RGB32).scaled(area.size());
  }
  // Where the platform gives no picture of the screen: the program's own windows on black.
  QImage picture(area.size(), QImage::Format_RGB32);
  picture.fill(Qt::black);
  QPainter p(&picture);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !w->isMinimized()) p.drawPixmap(w->geometry().topLeft() - area.topLeft(), w->grab());
  return picture;
}

TRect TDrawingSurface::Bounds() const {
  return {origin_.X, origin_.Y, origin_.X + shown_.width(), origin_.Y + shown_.height()};
}

void TDrawingSurface::DrawFocusRect(const TRect& r) {
  TRect local{r.Left - origin_.X, r.Top - origin_.Y, r.Right - origin_.X, r.Bottom - origin_.Y};
  canvas_.DrawFocusRect(local);
  if (overlay_) overlay_->update(QRect(local.Left, local.Top, local.Width(), local.Height()));
}

namespace {
TColor ImagePixel(const QImage& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return clNone;
  return FromQColor(QColor(image.pixel(x, y)));
}
}  // namespace

TColor TDrawingSurface::Pixel(int x, int y) const { return ImagePixel(shown_, x - origin_.X, y - origin_.Y); }

TColor TDrawingSurface::OriginalPixel(int x, int y) const {
  return ImagePixel(original_, x - origin_.X, y - origin_.Y);
}
