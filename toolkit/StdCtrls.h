#pragma once
// The standard controls: label, single-line edit, memo, push button, check box, combo
// box and spin edit. Each windowed one is shown by a system control (its native peer).
#include <chrono>
#include <string>
#include <vector>

#include "toolkit/Controls.h"

namespace StdCtrls {
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
const TEnumNames& EnumNamesOf(TScrollStyle);
}  // namespace StdCtrls
using StdCtrls::TScrollStyle;
using enum StdCtrls::TScrollStyle;

// A windowed control shown by a control of the window system (an edit, a button, ...)
// that takes its colour, font, hint and keyboard focus.
class TWidgetControl : public TWinControl {
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

 protected:
  explicit TWidgetControl(TComponent* owner);
  // The peer as the kind the class makes (made when missing).
  template <class Peer>
  Peer& PeerAs() const {
    return dynamic_cast<Peer&>(*const_cast<TWidgetControl*>(this)->Peer());
  }
};

// Text on its parent's background; sizes itself to its caption while AutoSize is on.
// An ampersand in the caption marks the access key ("&&" is one ampersand).
class TLabel : public TControl {
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  explicit TLabel(TComponent* owner = nullptr);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);

 protected:
  void TextChanged() override;
  void FontChanged() override;
  std::unique_ptr<tk::TControlPeer> CreatePeer() override;

 private:
  void AdjustSize();
  bool autoSize_ = true;
  bool transparent_ = false;
};

// Edit fields show their colour as the field's background.
class TCustomEditControl : public TWidgetControl {
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

 protected:
  explicit TCustomEditControl(TComponent* owner);
};

// A single-line edit. Its Text is the field's text; OnChange follows every change of it,
// typed or set, and only real changes.
class TEdit : public TCustomEditControl {
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  explicit TEdit(TComponent* owner = nullptr);
  bool ReadOnly() const;
  void SetReadOnly(bool v);
  TNotifyEvent OnChange;

 protected:
  void TextChanged() override;
  virtual void Change();
  std::unique_ptr<tk::TControlPeer> CreatePeer() override;
  void PeerTextChanged(const std::string& text) override;

 private:
  bool readOnly_ = false;
};

class TMemo;

// The lines of a memo. A last line that is empty does not count, as in the platform's
// memo: text that ends in a line break holds as many lines as it has line breaks.
// Added lines are gathered and go into the memo together: at the next turn of the event
// loop, but no sooner than AddDelayMs after the lines before went in (and at once when
// anything reads the memo or the user works in it), so that a stream of lines is laid out
// and painted a few times a second, not once a line, while a lone line shows at once.
class TMemoLines {
 public:
  static constexpr int AddDelayMs = 200;

  int Count() const;
  std::string Strings(int index) const;  // "" outside 0..Count()-1
  std::string operator[](int index) const { return Strings(index); }
  // Appends a line (the text then ends in a line break) and scrolls it into view.
  void Add(const std::string& line);
  void Clear();
  std::vector<std::string> ToVector() const;
  // Puts the gathered lines into the memo now.
  void Flush() const;

 private:
  friend class TMemo;
  explicit TMemoLines(TMemo* memo) : memo_(memo) {}
  ~TMemoLines();
  void StopFlushTimer() const;
  tk::TMemoPeer& Peer() const;
  TMemo* memo_;
  mutable int flushTimer_ = 0;   // the backend's timer while one runs
  mutable std::string pending_;  // lines added and not yet in the memo, each with its line break
  mutable std::chrono::steady_clock::time_point flushedAt_{};  // when lines last went in
};

// A multi-line edit. Its text is in Lines (Caption is not used). Tab moves the focus on.
class TMemo : public TCustomEditControl {
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  explicit TMemo(TComponent* owner = nullptr);
  TMemoLines& Lines() { return lines_; }
  const TMemoLines& Lines() const { return lines_; }
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle v);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  bool ReadOnly() const;
  void SetReadOnly(bool v);
  // The caret's place in characters from the start of the text. Setting it drops the
  // selection and scrolls the caret into view.
  int SelStart() const;
  void SetSelStart(int position);

 protected:
  std::unique_ptr<tk::TControlPeer> CreatePeer() override;
  // Gathered lines go into the memo before the user's keys, clicks and drops reach it.
  void PeerUserInput() override;

 private:
  friend class TMemoLines;
  TMemoLines lines_;
  TScrollStyle scrollBars_ = ssNone;
  bool scrollBarsSet_ = false;  // until set, the system's own policy
  bool wordWrap_ = true;
  bool readOnly_ = false;
};

// A push button; OnClick follows a click or the space key.
class TButton : public TWidgetControl {
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  explicit TButton(TComponent* owner = nullptr);

 protected:
  void TextChanged() override {}
  std::unique_ptr<tk::TControlPeer> CreatePeer() override;
  void PeerClicked() override;
};

// A check box with its caption on the right; OnClick follows every change of Checked.
class TCheckBox : public TWidgetControl {
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  explicit TCheckBox(TComponent* owner = nullptr);
  bool Checked() const;
  void SetChecked(bool v);

 protected:
  void TextChanged() override {}
  std::unique_ptr<tk::TControlPeer> CreatePeer() override;
  void PeerClicked() override;
};

// A drop-down list of texts to pick one from; OnChange follows every change of
// ItemIndex. Setting the items picks the first.
class TComboBox : public TWidgetControl {
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  explicit TComboBox(TComponent* owner = nullptr);
  const std::vector<std::string>& Items() const { return items_; }
  void SetItems(const std::vector<std::string>& items);
  int ItemIndex() const;  // -1: none
  void SetItemIndex(int index);
  TNotifyEvent OnChange;

 protected:
  void TextChanged() override {}
  std::unique_ptr<tk::TControlPeer> CreatePeer() override;
  void PeerValueChanged() override;

 private:
  std::vector<std::string> items_;
};

// A number between MinValue and MaxValue, typed or stepped with its up and down arrows;
// OnChange follows every change of Value.
class TSpinEdit : public TWidgetControl {
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  explicit TSpinEdit(TComponent* owner = nullptr);
  int MinValue() const;
  int MaxValue() const;
  void SetRange(int min, int max);
  int Value() const;
  void SetValue(int v);  // kept within the range
  TNotifyEvent OnChange;

 protected:
  void TextChanged() override {}
  std::unique_ptr<tk::TControlPeer> CreatePeer() override;
  void PeerValueChanged() override;
};
