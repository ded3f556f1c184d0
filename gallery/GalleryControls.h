#pragma once
// The small builders the gallery's pages share: labels, spin edits, combo boxes and check
// boxes placed by their bounds, each owned by the form.
#include <functional>
#include <string>
#include <vector>

#include "toolkit/Forms.h"
#include "toolkit/StdCtrls.h"

namespace gallery {

// A label of the text at (x, y); a caption of several lines takes as many.
inline TLabel* AddLabel(TWinControl* host, const std::string& text, int x, int y) {
  auto* label = new TLabel(host->Owner());
  label->SetCaption(text);
  label->SetParent(host);
  label->SetBounds(x, y, label->Width(), label->Height());
  return label;
}

inline TSpinEdit* AddSpin(TWinControl* host, int min, int max, int value, TRect bounds) {
  auto* spin = new TSpinEdit(host->Owner());
  spin->SetParent(host);
  spin->SetRange(min, max);
  spin->SetValue(value);
  spin->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  return spin;
}

inline TComboBox* AddCombo(TWinControl* host, const std::vector<std::string>& items, TRect bounds) {
  auto* combo = new TComboBox(host->Owner());
  combo->SetParent(host);
  combo->SetItems(items);
  combo->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  return combo;
}

inline TCheckBox* AddCheck(TWinControl* host, const std::string& caption, bool checked, TRect bounds) {
  auto* box = new TCheckBox(host->Owner());
  box->SetCaption(caption);
  box->SetParent(host);
  box->SetChecked(checked);
  box->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  return box;
}

// Sets the box's value without running its OnChange.
inline void SetQuietly(TSpinEdit* box, int value) {
  TNotifyEvent handler = std::move(box->OnChange);
  box->OnChange = nullptr;
  box->SetValue(value);
  box->OnChange = std::move(handler);
}

}  // namespace gallery
