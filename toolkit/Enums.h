#pragma once
// Enumerations of the framework layer that stored forms write by name.
#include <QObject>

namespace tk {
Q_NAMESPACE
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
Q_ENUM_NS(TAlign)
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
Q_ENUM_NS(TAlignment)
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
Q_ENUM_NS(TBevelCut)
enum TBorderStyle { bsNone, bsSingle };
Q_ENUM_NS(TBorderStyle)
enum TDragMode { dmManual, dmAutomatic };
Q_ENUM_NS(TDragMode)
enum TAnchorKind { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
Q_DECLARE_FLAGS(TAnchors, TAnchorKind)
Q_FLAG_NS(TAnchors)
}  // namespace tk
Q_DECLARE_OPERATORS_FOR_FLAGS(tk::TAnchors)

using tk::TAlign;
using enum tk::TAlign;
using tk::TAlignment;
using enum tk::TAlignment;
using tk::TBevelCut;
using enum tk::TBevelCut;
using tk::TBorderStyle;
using enum tk::TBorderStyle;
using tk::TDragMode;
using enum tk::TDragMode;
using tk::TAnchorKind;
using enum tk::TAnchorKind;
using tk::TAnchors;

inline constexpr TAnchors akLeftTop = TAnchors(akLeft | akTop);
