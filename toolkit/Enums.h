/*
 * Defines the enumerations, the anchor set built from one of them, and the overloads that find the
 * name table by type. Types and enumerators live in tk and are then lifted into the global
 * namespace for unqualified use.
 */
#pragma once
// Enumerations of the framework layer that stored forms write by name.
#include "toolkit/Published.h"

namespace tk {
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TBorderStyle { bsNone, bsSingle };
enum TDragMode { dmManual, dmAutomatic };
// Distinct bits, so that kinds can be combined in TAnchors.
enum TAnchorKind { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = TFlags<TAnchorKind>;
// Without this overload, | on two kinds would give a plain int.
constexpr TAnchors operator|(TAnchorKind a, TAnchorKind b) { return TAnchors(a) | b; }

const TEnumNames& EnumNamesOf(TAlign);
const TEnumNames& EnumNamesOf(TAlignment);
const TEnumNames& EnumNamesOf(TBevelCut);
const TEnumNames& EnumNamesOf(TBorderStyle);
const TEnumNames& EnumNamesOf(TDragMode);
const TEnumNames& EnumNamesOf(TAnchorKind);
}  // namespace tk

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
using tk::operator|;

inline constexpr TAnchors akLeftTop = akLeft | akTop;
