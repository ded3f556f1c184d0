#pragma once
// The colour scheme's rule for the maker's own controls (the knob, the gradient panel and
// the range bar): each kind implements its row of the scheme's table, and
// ApplyColourScheme applies it at that row's place, between the track bar and the splitter.
#include "toolkit/Types.h"

class TSchemeRuleControl {
 public:
  virtual void ApplySchemeRule(TColor schemeColour) = 0;

 protected:
  ~TSchemeRuleControl() = default;
};
