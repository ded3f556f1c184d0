#pragma once
// The standard controls: label, single-line edit, memo, push button, check box.
// Each windowed one wraps a Qt widget that fills it (TWidgetControl).
#include <QObject>

#include <chrono>
#include <string>
#include <vector>

#include "toolkit/Controls.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QTimer;
class QPushButton;

namespace StdCtrls {
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
const TEnumNames& EnumNamesOf(TScrollStyle);
}  // namespace StdCtrls
using StdCtrls::TScrollStyle;
using enum StdCtrls::TScrollStyle;

// A windowed control shown by a Qt widget that fills it and takes its colour, font, hint
// and keyboard focus (the tab chain links the widgets).
class TWidgetControl : public TWinControl {
  Q_OBJECT
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  void SetBounds(int left, int top, int width, int height) override;
  // The Qt widget that shows the control (to drive it with Qt's input simulation).
  QWidget* Widget() const { return face_; }

 protected:
  explicit TWidgetControl(TComponent* owner);
  // Makes widget (a new child of the control) its face; call once from the constructor.
  void SetFace(QWidget* widget);
  QWidget* Face() override { return face_ ? face_ : this; }
  void resizeEvent(QResizeEvent* e) override;

 private:
  void FitFace();
  QWidget* face_ = nullptr;
};

// Text on its parent's background; sizes itself to its caption while AutoSize is on.
// An ampersand in the caption marks the access key ("&&" is one ampersand).
class TLabel : public TControl {
  Q_OBJECT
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
  void paintEvent(QPaintEvent* e) override;

 private:
  void AdjustSize();
  bool autoSize_ = true;
  bool transparent_ = false;
};

// Edit fields show their colour as the field's background.
class TCustomEditControl : public TWidgetControl {
  Q_OBJECT
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

 protected:
  explicit TCustomEditControl(TComponent* owner);
  void ColorChanged() override;
  void FontChanged() override;

 private:
  void ApplyFieldPalette();
};

// A single-line edit. Its Text is the field's text; OnChange follows every change of it,
// typed or set, and only real changes.
class TEdit : public TCustomEditControl {
  Q_OBJECT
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

 private:
  QLineEdit* edit_;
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
  TMemoLines(QPlainTextEdit* edit, QTimer* flushTimer) : edit_(edit), flushTimer_(flushTimer) {}
  QPlainTextEdit* edit_;
  QTimer* flushTimer_;
  mutable QString pending_;  // lines added and not yet in the memo, each with its line break
  mutable std::chrono::steady_clock::time_point flushedAt_{};  // when lines last went in
};

// A multi-line edit. Its text is in Lines (Caption is not used). Tab moves the focus on.
class TMemo : public TCustomEditControl {
  Q_OBJECT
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
  // Gathered lines go into the memo before the user's keys, clicks and drops reach it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPlainTextEdit* edit_;
  TMemoLines lines_;
  TScrollStyle scrollBars_ = ssNone;
  bool wordWrap_ = true;
};

// A push button; OnClick follows a click or the space key.
class TButton : public TWidgetControl {
  Q_OBJECT
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  explicit TButton(TComponent* owner = nullptr);

 protected:
  void TextChanged() override;

 private:
  QPushButton* button_;
};

// A check box with its caption on the right; OnClick follows every change of Checked.
class TCheckBox : public TWidgetControl {
  Q_OBJECT
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  explicit TCheckBox(TComponent* owner = nullptr);
  bool Checked() const;
  void SetChecked(bool v);

 protected:
  void TextChanged() override;

 private:
  QCheckBox* box_;
};
