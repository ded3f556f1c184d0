#pragma once
// The common controls: status bar, track bar, page control and month calendar.
#include <string>
#include <vector>

#include "toolkit/StdCtrls.h"

// A bar along the bottom of a window with a size grip; it shows its Color.
class TStatusBar : public TWidgetControl {
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  explicit TStatusBar(TComponent* owner = nullptr);
  // The simple text across the whole bar.
  std::string SimpleText() const;
  void SetSimpleText(const std::string& text);

 protected:
  std::unique_ptr<tk::TControlPeer> CreatePeer() override;
};

// A slider between Min and Max; OnChange follows every change of Position.
class TTrackBar : public TWidgetControl {
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  explicit TTrackBar(TComponent* owner = nullptr);
  int Min() const;
  int Max() const;
  void SetRange(int min, int max);
  int Position() const;
  void SetPosition(int v);
  TNotifyEvent OnChange;

 protected:
  std::unique_ptr<tk::TControlPeer> CreatePeer() override;
  void PeerValueChanged() override;
};

class TPageControl;

// One page of a page control; its controls are parented to it.
class TTabSheet : public TWinControl {
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  explicit TTabSheet(TComponent* owner = nullptr);
  ~TTabSheet() override;
  TPageControl* PageControl() const { return pageControl_; }
  void SetPageControl(TPageControl* control);

 protected:
  void TextChanged() override;
  std::unique_ptr<tk::TControlPeer> CreatePeer() override;

 private:
  friend class TPageControl;
  TPageControl* pageControl_ = nullptr;
};

// Pages behind tabs.
class TPageControl : public TWidgetControl {
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  explicit TPageControl(TComponent* owner = nullptr);
  ~TPageControl() override;
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TTabSheet* Pages(int index) const { return pages_.at(static_cast<std::size_t>(index)); }
  int ActivePageIndex() const;
  void SetActivePageIndex(int index);
  // Follows every change of the active page.
  TNotifyEvent OnChange;

 protected:
  std::unique_ptr<tk::TControlPeer> CreatePeer() override;
  void PeerValueChanged() override;

 private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);
  void PageCaptionChanged(TTabSheet* page);
  std::vector<TTabSheet*> pages_;
};

// A month's calendar to pick a date from.
class TMonthCalendar : public TWidgetControl {
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  explicit TMonthCalendar(TComponent* owner = nullptr);
  // The picked date as year, month (1-12) and day.
  void Date(int& year, int& month, int& day) const;
  void SetDate(int year, int month, int day);

 protected:
  std::unique_ptr<tk::TControlPeer> CreatePeer() override;
};
