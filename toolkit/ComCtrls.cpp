#include "toolkit/ComCtrls.h"

#include <QCalendarWidget>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>

#include <algorithm>

#include "toolkit/ErrorGuard.h"

// ---- TStatusBar

TStatusBar::TStatusBar(TComponent* owner) : TWidgetControl(owner), bar_(new QStatusBar(this)) {
  bar_->setAutoFillBackground(true);
  bar_->setSizeGripEnabled(true);
  SetFace(bar_);
  SetBounds(0, 0, 185, 19);
  SetAlign(alBottom);
}

std::string TStatusBar::SimpleText() const { return bar_->currentMessage().toStdString(); }

void TStatusBar::SetSimpleText(const std::string& text) { bar_->showMessage(QString::fromStdString(text)); }

// ---- TTrackBar

TTrackBar::TTrackBar(TComponent* owner) : TWidgetControl(owner), slider_(new QSlider(Qt::Horizontal, this)) {
  slider_->setAutoFillBackground(true);
  slider_->setRange(0, 10);
  slider_->setTickPosition(QSlider::TicksBelow);
  SetFace(slider_);
  SetTabStop(true);
  SetBounds(0, 0, 150, 45);
  QObject::connect(slider_, &QSlider::valueChanged, [this] {
    if (OnChange) RunHandler([this] { OnChange(this); });
  });
}

int TTrackBar::Min() const { return slider_->minimum(); }
int TTrackBar::Max() const { return slider_->maximum(); }
void TTrackBar::SetRange(int min, int max) { slider_->setRange(min, max); }
int TTrackBar::Position() const { return slider_->value(); }
void TTrackBar::SetPosition(int v) { slider_->setValue(v); }

// ---- TTabSheet

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) { setAutoFillBackground(true); }

TTabSheet::~TTabSheet() { SetPageControl(nullptr); }

void TTabSheet::SetPageControl(TPageControl* control) {
  if (control == pageControl_) return;
  if (pageControl_) pageControl_->RemovePage(this);
  pageControl_ = control;
  if (pageControl_) pageControl_->InsertPage(this);
}

void TTabSheet::TextChanged() {
  if (pageControl_) pageControl_->PageCaptionChanged(this);
}

// ---- TPageControl

TPageControl::TPageControl(TComponent* owner) : TWidgetControl(owner), tabs_(new QTabWidget(this)) {
  SetFace(tabs_);
  SetTabStop(true);
  SetBounds(0, 0, 289, 193);
}

TPageControl::~TPageControl() {
  for (TTabSheet* page : pages_) page->pageControl_ = nullptr;
}

// The tab widget holds the sheets' widgets and lays them out; they are not among the
// control's aligned children.
void TPageControl::InsertPage(TTabSheet* page) {
  pages_.push_back(page);
  tabs_->addTab(page, QString::fromStdString(page->Caption()));
}

void TPageControl::RemovePage(TTabSheet* page) {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  if (it == pages_.end()) return;
  tabs_->removeTab(static_cast<int>(it - pages_.begin()));
  pages_.erase(it);
}

void TPageControl::PageCaptionChanged(TTabSheet* page) {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  if (it != pages_.end())
    tabs_->setTabText(static_cast<int>(it - pages_.begin()), QString::fromStdString(page->Caption()));
}

int TPageControl::ActivePageIndex() const { return tabs_->currentIndex(); }
void TPageControl::SetActivePageIndex(int index) { tabs_->setCurrentIndex(index); }

// ---- TMonthCalendar

TMonthCalendar::TMonthCalendar(TComponent* owner) : TWidgetControl(owner), calendar_(new QCalendarWidget(this)) {
  calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  SetFace(calendar_);
  SetTabStop(true);
  SetBounds(0, 0, 225, 160);
}

void TMonthCalendar::Date(int& year, int& month, int& day) const {
  QDate d = calendar_->selectedDate();
  year = d.year();
  month = d.month();
  day = d.day();
}

void TMonthCalendar::SetDate(int year, int month, int day) { calendar_->setSelectedDate(QDate(year, month, day)); }

// ---- published properties

const TMetaClass& TStatusBar::StaticMetaClass() {
  static const TMetaClass meta("TStatusBar", &TWidgetControl::StaticMetaClass());
  return meta;
}

const TMetaClass& TTrackBar::StaticMetaClass() {
  static const TMetaClass meta("TTrackBar", &TWidgetControl::StaticMetaClass());
  return meta;
}

const TMetaClass& TTabSheet::StaticMetaClass() {
  static const TMetaClass meta("TTabSheet", &TWinControl::StaticMetaClass());
  return meta;
}

const TMetaClass& TPageControl::StaticMetaClass() {
  static const TMetaClass meta("TPageControl", &TWidgetControl::StaticMetaClass());
  return meta;
}

const TMetaClass& TMonthCalendar::StaticMetaClass() {
  static const TMetaClass meta("TMonthCalendar", &TWidgetControl::StaticMetaClass());
  return meta;
}
