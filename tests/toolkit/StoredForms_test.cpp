// Stored forms: published properties written in their declared order and read back.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/Controls.h"
#include "toolkit/Forms.h"
#include "toolkit/StoredForms.h"

namespace {}  // namespace

// A control with one published property of each kind that stored forms handle.
class TStoredProbe : public TCustomControl {
 public:
  // MetaClass returns this same object, so code that holds only a base class pointer still finds
  // the probe's own class name and properties.
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  using TCustomControl::TCustomControl;

  int Count() const { return count_; }
  void SetCount(int v) {
    Note("Count");
    count_ = v;
  }
  TColor FillColor() const { return fillColor_; }
  void SetFillColor(TColor v) {
    Note("FillColor");
    fillColor_ = v;
  }
  bool Flag() const { return flag_; }
  void SetFlag(bool v) {
    Note("Flag");
    flag_ = v;
  }

  // The base class goes first, so its own work is done before the call is counted.
  void Loaded() override {
    TCustomControl::Loaded();
    loadedCalls++;
  }

  std::vector<std::string> assigned;  // the properties set while loading, in order
  int loadedCalls = 0;

 private:
  // A name set outside loading gets a "!" in front, for example "!Flag". One comparison of the
  // list therefore checks both the order of the assignments and that csLoading was on for each.
  void Note(const char* name) { assigned.push_back(InState(csLoading) ? name : std::string("!") + name); }
  int count_ = 0;
  TColor fillColor_ = clBtnFace;
  bool flag_ = false;
};

// The order of the Property calls is the order in which the values are written. A property whose
// value equals its Default text is left out, and Font is left out while ParentFont is true.
// FillColor, Caption, Flag, ParentColor and Height have no default here, so they are written even
// when nobody has set them. The table is built once, on the first call.
const TMetaClass& TStoredProbe::StaticMetaClass() {
  static const TMetaClass meta = TMetaClass("TStoredProbe", &TCustomControl::StaticMetaClass())
                                     .Property("Count", &TStoredProbe::Count, &TStoredProbe::SetCount)
                                     .Property("FillColor", &TStoredProbe::FillColor, &TStoredProbe::SetFillColor)
                                     .Property("Align", &TStoredProbe::Align, &TStoredProbe::SetAlign)
                                     .Property("Anchors", &TStoredProbe::Anchors, &TStoredProbe::SetAnchors)
                                     .Property("Caption", &TStoredProbe::Caption, &TStoredProbe::SetCaption)
                                     .Property("Flag", &TStoredProbe::Flag, &TStoredProbe::SetFlag)
                                     .Property("Font", &TStoredProbe::Font, &TStoredProbe::SetFont)
                                     .Property("ParentColor", &TStoredProbe::ParentColor, &TStoredProbe::SetParentColor)
                                     .Property("ParentFont", &TStoredProbe::ParentFont, &TStoredProbe::SetParentFont)
                                     .Property("Height", &TStoredProbe::Height, &TStoredProbe::SetHeight)
                                     .Default("Count", "0")
                                     .Default("Align", "alNone")
                                     .Default("Anchors", "[akLeft, akTop]")
                                     .Default("ParentFont", "True")
                                     .NotStoredWhen("Font", "ParentFont");
  return meta;
}

namespace {

class StoredFormsTest : public ::testing::Test {
 protected:
};

TEST_F(StoredFormsTest, WritesPublishedPropertiesInDeclaredOrderLeavingDefaultsOut) {
  TStoredProbe probe;
  probe.SetName("Probe1");
  probe.SetBounds(3, 4, 50, 20);
  // Left, Top and Width come from the base class and so stand first. Count, Align, Anchors and
  // ParentFont are missing because they equal their defaults, and Font because it follows the
  // parent.
  EXPECT_EQ(WriteComponentText(&probe),
            "object Probe1: TStoredProbe\n"
            "  Left = 3\n"
            "  Top = 4\n"
            "  Width = 50\n"
            "  FillColor = clBtnFace\n"
            "  Caption = ''\n"
            "  Flag = False\n"
            "  ParentColor = False\n"
            "  Height = 20\n"  // declared again by the probe: it moves to the probe's place
            "end\n");
}

TEST_F(StoredFormsTest, ValuesReadBackAsWritten) {
  TStoredProbe probe;
  probe.SetName("Probe2");
  probe.SetBounds(-5, 7, 81, 19);
  probe.SetCount(-42);
  // This colour has no name, so it is written as "$" with eight hexadecimal digits.
  probe.SetFillColor(0x00123456);
  probe.SetAlign(alRight);
  probe.SetAnchors(TAnchors(akRight | akBottom));
  // Holds what the writer has to treat specially: a single quote is doubled, a double quote stays
  // as it is, and the line end and the tab leave the quotes as #13#10 and #9.
  probe.SetCaption("it's \"quoted\"\r\nnext\tline");
  probe.SetFlag(true);
  TFont font;
  font.Name = "DejaVu Sans";
  font.Height = -15;
  font.Color = clNavy;
  font.Style = fsBold | fsUnderline;
  // Setting a font turns ParentFont off. That is no longer the default, so ParentFont is written
  // as False and the font's parts are written too.
  probe.SetFont(font);
  const std::string text = WriteComponentText(&probe);
  EXPECT_NE(text.find("  FillColor = $00123456\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  Anchors = [akRight, akBottom]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  Caption = 'it''s \"quoted\"'#13#10'next'#9'line'\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  Font.Style = [fsBold, fsUnderline]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  ParentFont = False\n"), std::string::npos) << text;

  TStoredProbe copy;
  ReadComponentText(text, &copy);
  EXPECT_EQ(copy.Name(), "Probe2");
  EXPECT_EQ(copy.BoundsRect(), probe.BoundsRect());
  EXPECT_EQ(copy.Count(), -42);
  EXPECT_EQ(copy.FillColor(), 0x00123456u);
  EXPECT_EQ(copy.Align(), alRight);
  EXPECT_EQ(copy.Anchors(), TAnchors(akRight | akBottom));
  EXPECT_EQ(copy.Caption(), probe.Caption());
  EXPECT_TRUE(copy.Flag());
  EXPECT_EQ(copy.Font(), font);
  EXPECT_FALSE(copy.ParentFont());
  // Writing the copy again must give the same text, which also covers written properties that are
  // not compared one by one above.
  EXPECT_EQ(WriteComponentText(&copy), text);
}

TEST_F(StoredFormsTest, FontFollowingTheParentIsNotWritten) {
  TStoredProbe probe;
  ASSERT_TRUE(probe.ParentFont());
  const std::string text = WriteComponentText(&probe);
  // The search also matches "ParentFont", so this shows that neither the font nor the flag is
  // written.
  EXPECT_EQ(text.find("Font"), std::string::npos) << text;
  TStoredProbe copy;
  ReadComponentText(text, &copy);
  // With nothing about fonts in the text, reading must leave the flag as a new probe has it.
  EXPECT_TRUE(copy.ParentFont());
}

TEST_F(StoredFormsTest, ColourNamesAndBooleansEndingInColor) {
  unsigned c = 0;
  EXPECT_EQ(ColorToString(clSilver), "clSilver");
  EXPECT_EQ(ColorToString(clBtnFace), "clBtnFace");
  EXPECT_EQ(ColorToString(0xDECFCF), "$00DECFCF");
  ASSERT_TRUE(StringToColor("$00A57A7A", c));
  EXPECT_EQ(c, 0xA57A7Au);
  ASSERT_TRUE(StringToColor("clBtnShadow", c));
  EXPECT_EQ(c, clBtnShadow);
  // A plain decimal number is accepted too: 255 is 0xFF, and red is the lowest byte.
  ASSERT_TRUE(StringToColor("255", c));
  EXPECT_EQ(c, clRed);
  // Each fails in its own way, among them a prefix without digits, an unknown name, a value of 33
  // bits, a sign, and a letter after the digits.
  for (const char* bad : {"", "$", "cl", "clNoSuch", "$1FFFFFFFF", "-1", "12a"})
    EXPECT_FALSE(StringToColor(bad, c)) << bad;

  TStoredProbe probe;
  probe.SetParentColor(true);  // a Boolean whose name ends in Color stays a Boolean
  EXPECT_NE(WriteComponentText(&probe).find("  ParentColor = True\n"), std::string::npos);
}

TEST_F(StoredFormsTest, ReadingAssignsInTextOrderWhileLoadingThenCallsLoaded) {
  TStoredProbe probe;
  // The text's order differs from the declared one, which is Count, FillColor, Flag, so the list
  // shows which of the two the reader follows.
  ReadComponentText("object P: TStoredProbe\n  Flag = True\n  Count = 3\n  FillColor = clRed\nend\n", &probe);
  EXPECT_EQ(probe.assigned, (std::vector<std::string>{"Flag", "Count", "FillColor"}));
  EXPECT_EQ(probe.loadedCalls, 1);
  EXPECT_FALSE(probe.InState(csLoading));
  EXPECT_EQ(probe.FillColor(), clRed);
}

TEST_F(StoredFormsTest, BadTextIsRefusedBeforeAnythingIsAssigned) {
  // The fourth text has a good Count line and lacks only its end, so a reader that assigned as it
  // went would be caught. The others fail on the header, a property's name, its value, a part of
  // it, or the form of the line.
  const char* const bad[] = {
      "",
      "Count = 1\n",
      "object P: TForm\nend\n",
      "object P: TStoredProbe\n  Count = 1\n",
      "object P: TStoredProbe\n  NoSuch = 1\nend\n",
      "object P: TStoredProbe\n  Count = one\nend\n",
      "object P: TStoredProbe\n  Flag = Yes\nend\n",
      "object P: TStoredProbe\n  Align = alSideways\nend\n",
      "object P: TStoredProbe\n  Anchors = [akLeft, akNowhere]\nend\n",
      "object P: TStoredProbe\n  Caption = 'open\nend\n",
      "object P: TStoredProbe\n  Caption = #300\nend\n",
      "object P: TStoredProbe\n  FillColor = clNoSuch\nend\n",
      "object P: TStoredProbe\n  Font.Size = 3\nend\n",
      "object P: TStoredProbe\n  Font.Style = [fsWide]\nend\n",
      "object P: TStoredProbe\n  Count.Part = 3\nend\n",
      "object P: TStoredProbe\n  Count 3\nend\n",
  };
  for (const char* text : bad) {
    TStoredProbe probe;
    EXPECT_THROW(ReadComponentText(text, &probe), std::runtime_error) << text;
    // Setters called outside loading are noted as well, so an empty list means that none of the
    // probe's own setters ran at all.
    EXPECT_TRUE(probe.assigned.empty()) << text;
    EXPECT_EQ(probe.loadedCalls, 0) << text;
    EXPECT_FALSE(probe.InState(csLoading)) << text;
  }
}

}  // namespace
