#!/usr/bin/env bash
# What Quarnel makes, installed by a real Windows Installer: wine's msiexec, in a wine prefix
# of this run's own. A tree with blanks, "&", nested folders and names beyond ASCII, outside
# the project's folder, is harvested by quarnel and by the window (their Sources from a
# variable), built with wixl -D into 64-bit installers, installed with msiexec /i /qn: the
# files under the prefix's Program Files are the tree's, byte for byte; /x leaves nothing
# of them. Then an upgrade: a file added, one removed, one changed, a second harvest keeping
# the GUIDs, a new version with a MajorUpgrade installed over the first: the installed tree
# is the new one, and one product is registered. Last, Quarnel's own installer
# (scripts/package.sh): installed, its quarnel.exe --version run, uninstalled.
#   msi_install.sh HOST_BIN REPO VERSION
#   HOST_BIN: the plain build's bin folder (quarnel, tallow, app_tests)
set -euo pipefail
host=$(realpath "$1") repo=$(realpath "$2") version=$3
fail() { echo "msi_install: $*" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quarnel-msi-XXXXXX")
export WINEPREFIX="$work/wine" WINEDEBUG=-all
# No menu entries on the desktop of the machine for the shortcuts installed, no prompts for
# the .NET and HTML engines while the prefix is made.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml="
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1  # one server for the prefix's making and every msiexec of the run
wineboot -i >/dev/null 2>&1 || fail "wineboot could not make the prefix"
programs="$WINEPREFIX/drive_c/Program Files"

# The tree's files, as paths with their bytes' checksum: equal lists mean equal trees.
files() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 -r sha256sum); }
same_tree() {
  local source=$1 installed=$2
  [ -d "$installed" ] || fail "nothing was installed at $installed"
  [ "$(files "$source")" = "$(files "$installed")" ] ||
    fail "the installed tree differs from $source:
$(diff <(files "$source") <(files "$installed"))"
}
# How many installed products the system lists by this name (the 64-bit view).
registered() {
  wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' |
    grep -c "^ *DisplayName *REG_SZ *$1\$" || true
}
install() { wine msiexec /i "$1" /qn </dev/null || fail "msiexec /i $1 ended with $?"; }
uninstall() { wine msiexec /x "$1" /qn </dev/null || fail "msiexec /x $1 ended with $?"; }
gone() {
  local name=$1
  [ ! -e "$programs/$name" ] || fail "after /x, $programs/$name is left: $(find "$programs/$name")"
  [ "$(registered "$name")" = 0 ] || fail "after /x, \"$name\" is still registered"
}

# A 64-bit product named $1, version $2, with the reference lines of the summary $3, the
# tree in Program Files\<name>; it removes its folder when uninstalled.
product() {
  local name=$1 product_version=$2 refs
  refs=$(grep -E '<Component(Group)?Ref ' "$3" | tr -d '\r')
  cat <<WXS
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="$name" Language="1033" Version="$product_version" Manufacturer="Quarnel tests"
           UpgradeCode="{87F17AE1-F78E-4D17-9F07-8908D181BB0C}">
    <Package InstallerVersion="500" Compressed="yes" InstallScope="perMachine" />
    <MajorUpgrade DowngradeErrorMessage="A newer version is installed." />
    <Media Id="1" Cabinet="product.cab" EmbedCab="yes" />
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramFiles64Folder">
        <Directory Id="INSTALLDIR" Name="$name">
          <Component Id="InstallFolder" Guid="{2F6B8A51-0C3D-4E7F-8A9B-6C5D4E3F2A10}">
            <RemoveFolder Id="RemoveInstallFolder" On="uninstall" />
            <RegistryValue Root="HKLM" Key="Software\\Quarnel tests\\$name" Name="Installed" Type="integer"
                           Value="1" KeyPath="yes" />
          </Component>
        </Directory>
      </Directory>
    </Directory>
    <Feature Id="Main" Level="1">
      <ComponentRef Id="InstallFolder" />
$refs
    </Feature>
  </Product>
</Wix>
WXS
}
# Builds the installer $2 in the project folder $1 from Product.wxs and its fragments, the
# variable $3 standing for $4 (relative to $1: wixl takes no absolute Source).
build() {
  local project=$1 msi=$2 variable=$3 source=$4 fragments=()
  for fragment in "$project"/fragment_*.wxs; do fragments+=("$(basename "$fragment")"); done
  (cd "$project" && wixl -a x64 -D "$variable=$source" -o "$msi" Product.wxs "${fragments[@]}") ||
    fail "wixl failed for $project"
}
product_code() { msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductCode" { print $2 }'; }

# ---- the batch harvest, installed, uninstalled and upgraded
tree="$work/build out/Src" project="$work/Wix"
mkdir -p "$tree/App/R&D tools/deep" "$tree/App/Ünïcødé" "$tree/Docs & Notes" "$project"
echo "one" >"$tree/App/a b.txt"
printf 'bin\000\001\377\r\n' >"$tree/App/R&D tools/deep/x.dat"
echo "ü" >"$tree/App/Ünïcødé/naïve ü.txt"
echo "guide" >"$tree/Docs & Notes/guide.txt"
: >"$project/Product.wxs"
harvest() {
  (cd "$work" && PATH="$host:$PATH" "$host/quarnel" --project "$project/Product.wxs" --source "$tree" \
    --source-var SrcDir --keep-guids >"$work/summary.txt" 2>"$work/completion.txt") ||
    fail "quarnel failed: $(cat "$work/completion.txt")"
  ! grep -q "$work" "$project"/fragment_*.wxs || fail "a fragment names a folder of this machine"
}
harvest
product "Quarnel Install Test" 1.0.0 "$work/summary.txt" >"$project/Product.wxs"
build "$project" v1.msi SrcDir "../build out/Src"
install "$project/v1.msi"
same_tree "$tree" "$programs/Quarnel Install Test"
[ "$(registered "Quarnel Install Test")" = 1 ] || fail "the product is not registered once"
uninstall "$project/v1.msi"
gone "Quarnel Install Test"

install "$project/v1.msi"
echo "new" >"$tree/App/new file.txt"
rm "$tree/App/a b.txt"
printf 'changed, and longer than before\n' >"$tree/App/R&D tools/deep/x.dat"
harvest
grep -q '<!-- Component GUIDs: [1-9][0-9]* kept' "$work/summary.txt" ||
  fail "the second harvest kept no GUID: $(grep 'Component GUIDs' "$work/summary.txt")"
product "Quarnel Install Test" 1.0.1 "$work/summary.txt" >"$project/Product.wxs"
build "$project" v2.msi SrcDir "../build out/Src"
[ "$(product_code "$project/v1.msi")" != "$(product_code "$project/v2.msi")" ] || fail "both versions have one ProductCode"
install "$project/v2.msi"
same_tree "$tree" "$programs/Quarnel Install Test"
[ "$(registered "Quarnel Install Test")" = 1 ] || fail "after the upgrade the product is not registered once"
uninstall "$project/v2.msi"
gone "Quarnel Install Test"

# ---- the window's harvest (its test, kept here), installed and uninstalled
window="$work/window"
mkdir -p "$window"
QUARNEL_KEEP_WINDOW_HARVEST="$window" QT_QPA_PLATFORM=offscreen PATH="$host:$PATH" \
  "$host/app_tests" --gtest_filter=HarvestOptionsTest.SourceVariableWritesTheSourcesFromIt >"$work/window.txt" 2>&1 ||
  fail "the window's harvest failed: $(tail -20 "$work/window.txt")"
product "Quarnel Window Test" 1.0.0 "$window/summary.txt" >"$window/Product.wxs"
build "$window" window.msi SourceDir Src
install "$window/window.msi"
same_tree "$window/Src" "$programs/Quarnel Window Test"
uninstall "$window/window.msi"
gone "Quarnel Window Test"

# ---- Quarnel's own installer
bash "$repo/scripts/package.sh" --built --out "$work/dist" >/dev/null || fail "package.sh failed"
msi="$work/dist/Quarnel-$version-x64.msi"
[ -f "$msi" ] || fail "package.sh made no $msi"
install "$msi"
printed=$(wine "$programs/Quarnel/quarnel.exe" --version </dev/null | tr -d '\r')
[ "$printed" = "quarnel $version" ] || fail "the installed quarnel.exe --version printed \"$printed\""
[ -f "$programs/Quarnel/tallow.exe" ] && [ -f "$programs/Quarnel/QuarnelGui.rtf" ] || fail "the Read Me or tallow.exe is missing"
[ -f "$programs/Quarnel/QuarnelGui.exe" ] || fail "the window QuarnelGui.exe is missing"
shortcut=$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/Quarnel/Quarnel.lnk' | head -1)
[ -n "$shortcut" ] || fail "no Start-menu shortcut to the window"
[ "$(registered Quarnel)" = 1 ] || fail "Quarnel is not registered once"
uninstall "$msi"
gone Quarnel
[ -z "$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/Quarnel*')" ] || fail "the Start-menu folder is left"
echo "msi_install: 4 products installed and uninstalled, 1 upgrade"
