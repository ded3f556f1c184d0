/*
 * Puts five controls in front of platform peers. Each class makes its own kind of peer, and values
 * such as a position, a date or the active page are kept there, so getters and setters pass
 * straight through. Changes in a track bar or page control come back through PeerValueChanged and
 * end in OnChange. Pages and page control point at each other: TTabSheet::SetPageControl makes and
 * cuts the link, and a page's index in pages_ has to equal its index in the peer.
 */
#include "toolkit/ComCtrls.h"

#include <algorithm>

#include "toolkit/ErrorGuard.h"

// ---- TStatusBar

TStatusBar::TStatusBar(TComponent* owner) : TWidgetControl(owner) {
  // Once the bar is aligned in a parent, only the height of 19 counts; the layout sets the left,
  // top and width.
  SetBounds(0, 0, 185, 19);
  SetAlign(alBottom);
}

std::unique_ptr<tk::TControlPeer> TStatusBar::CreatePeer() { return tk::backend::CreateStatusBarPeer(*this); }

std::string TStatusBar::SimpleText() const { return PeerAs<tk::TStatusBarPeer>().SimpleText(); }

void TStatusBar::SetSimpleText(const std::string& text) { PeerAs<tk::TStatusBarPeer>().SetSimpleText(text); }

// ---- TTrackBar

TTrackBar::TTrackBar(TComponent* owner) : TWidgetControl(owner) {
  SetTabStop(true);
  SetBounds(0, 0, 150, 45);
}

std::unique_ptr<tk::TControlPeer> TTrackBar::CreatePeer() { return tk::backend::CreateTrackBarPeer(*this); }

void TTrackBar::PeerValueChanged() {
  if (OnChange) RunHandler([this] { OnChange(this); });
}

int TTrackBar::Min() const { return PeerAs<tk::TRangePeer>().Min(); }
int TTrackBar::Max() const { return PeerAs<tk::TRangePeer>().Max(); }
void TTrackBar::SetRange(int min, int max) { PeerAs<tk::TRangePeer>().SetRange(min, max); }
int TTrackBar::Position() const { return PeerAs<tk::TRangePeer>().Value(); }
void TTrackBar::SetPosition(int v) { PeerAs<tk::TRangePeer>().SetValue(v); }

// ---- TTabSheet

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {}

// Unlinks while the sheet's peer still exists, since ~TControl frees it later. The loop in
// ~TPageControl ends only because each deleted page removes itself from pages_ here.
TTabSheet::~TTabSheet() { SetPageControl(nullptr); }

std::unique_ptr<tk::TControlPeer> TTabSheet::CreatePeer() {
  return tk::backend::CreateContainerPeer(*this, tk::TContainerStyle::Filled);
}

void TTabSheet::SetPageControl(TPageControl* control) {
  // Without this, setting the same control again would remove the page and append it at the end,
  // changing its index.
  if (control == pageControl_) return;
  if (pageControl_) pageControl_->RemovePage(this);
  pageControl_ = control;
  if (pageControl_) pageControl_->InsertPage(this);
}

void TTabSheet::TextChanged() {
  // A sheet without a page control has no tab to relabel; InsertPage hands over the caption later.
  if (pageControl_) pageControl_->PageCaptionChanged(this);
}

// ---- TPageControl

TPageControl::TPageControl(TComponent* owner) : TWidgetControl(owner) {
  SetTabStop(true);
  SetBounds(0, 0, 289, 193);
}

// The pages go with their control, as its children do.
TPageControl::~TPageControl() {
  while (!pages_.empty()) delete pages_.back();
}

std::unique_ptr<tk::TControlPeer> TPageControl::CreatePeer() { return tk::backend::CreatePageControlPeer(*this); }

void TPageControl::PeerValueChanged() {
  if (OnChange) RunHandler([this] { OnChange(this); });
}

// The page control's peer holds the pages' peers and lays them out; they are not among
// the control's aligned children.
void TPageControl::InsertPage(TTabSheet* page) {
  // Both lists append, which keeps their indexes equal. Peer() makes the sheet's peer if there is
  // none yet.
  pages_.push_back(page);
  PeerAs<tk::TPageControlPeer>().AddPage(page->Peer(), page->Caption());
}

void TPageControl::RemovePage(TTabSheet* page) {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  if (it == pages_.end()) return;
  // The index comes from pages_, so the peer is told before the erase: removing B from A, B, C
  // passes 1.
  PeerAs<tk::TPageControlPeer>().RemovePage(static_cast<int>(it - pages_.begin()));
  pages_.erase(it);
}

void TPageControl::PageCaptionChanged(TTabSheet* page) {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  if (it != pages_.end())
    PeerAs<tk::TPageControlPeer>().SetPageCaption(static_cast<int>(it - pages_.begin()), page->Caption());
}

int TPageControl::ActivePageIndex() const { return PeerAs<tk::TPageControlPeer>().ActivePage(); }
void TPageControl::SetActivePageIndex(int index) { PeerAs<tk::TPageControlPeer>().SetActivePage(index); }

// ---- TMonthCalendar

TMonthCalendar::TMonthCalendar(TComponent* owner) : TWidgetControl(owner) {
  SetTabStop(true);
  SetBounds(0, 0, 225, 160);
}

std::unique_ptr<tk::TControlPeer> TMonthCalendar::CreatePeer() { return tk::backend::CreateCalendarPeer(*this); }

void TMonthCalendar::Date(int& year, int& month, int& day) const { PeerAs<tk::TCalendarPeer>().Date(year, month, day); }

void TMonthCalendar::SetDate(int year, int month, int day) { PeerAs<tk::TCalendarPeer>().SetDate(year, month, day); }

// ---- published properties

const TMetaClass& TStatusBar::StaticMetaClass() {
  // Built on the first call, which builds the parent's meta class first, so the order of static
  // initialization between source files does not matter.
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
