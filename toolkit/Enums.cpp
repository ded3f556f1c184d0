/*
 * Maps the values of the stored enumerations to their identifiers, one table per type. Overload
 * resolution picks the table from the argument's type; its value is ignored, so any value of the
 * type will do. Each table is a function-local static, built on the first call and returned by
 * reference from then on.
 */
#include "toolkit/Enums.h"

namespace tk {

const TEnumNames& EnumNamesOf(TAlign) {
  static const TEnumNames names{{{alNone, "alNone"},
                                 {alTop, "alTop"},
                                 {alBottom, "alBottom"},
                                 {alLeft, "alLeft"},
                                 {alRight, "alRight"},
                                 {alClient, "alClient"},
                                 {alCustom, "alCustom"}}};
  return names;
}

const TEnumNames& EnumNamesOf(TAlignment) {
  static const TEnumNames names{
      {{taLeftJustify, "taLeftJustify"}, {taRightJustify, "taRightJustify"}, {taCenter, "taCenter"}}};
  return names;
}

const TEnumNames& EnumNamesOf(TBevelCut) {
  static const TEnumNames names{
      {{bvNone, "bvNone"}, {bvLowered, "bvLowered"}, {bvRaised, "bvRaised"}, {bvSpace, "bvSpace"}}};
  return names;
}

const TEnumNames& EnumNamesOf(TBorderStyle) {
  static const TEnumNames names{{{bsNone, "bsNone"}, {bsSingle, "bsSingle"}}};
  return names;
}

const TEnumNames& EnumNamesOf(TDragMode) {
  static const TEnumNames names{{{dmManual, "dmManual"}, {dmAutomatic, "dmAutomatic"}}};
  return names;
}

const TEnumNames& EnumNamesOf(TAnchorKind) {
  // The kinds are single bits, so a combined set such as akLeft with akTop (1 + 2 = 3) matches no
  // entry here; it has to be named bit by bit.
  static const TEnumNames names{{{akLeft, "akLeft"}, {akTop, "akTop"}, {akRight, "akRight"}, {akBottom, "akBottom"}}};
  return names;
}

}  // namespace tk
