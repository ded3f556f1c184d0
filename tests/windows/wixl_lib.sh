# shellcheck shell=bash
# The wixl tests' shared part, sourced by them: the product around the fragments'
# components, the fragments' sources as wixl reads them, and the installer built and its
# file list checked. The sourcing script defines fail MESSAGE (report and exit).

# The product that installs into "Program Files/Test", the component references REFS (lines)
# in its feature, on standard output.
wixl_product() {
  cat <<WXS
<?xml version="1.0" encoding="windows-1252"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="Test" Language="1033" Version="1.0.0.0" Manufacturer="Quarnel tests"
           UpgradeCode="{0C7E5D1A-52B4-4F55-8E0B-6A4F1D2C9B31}">
    <Package InstallerVersion="200" Compressed="yes" />
    <Media Id="1" Cabinet="product.cab" EmbedCab="yes" />
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramFilesFolder">
        <Directory Id="INSTALLDIR" Name="Test" />
      </Directory>
    </Directory>
    <Feature Id="Main" Level="1">
$1
    </Feature>
  </Product>
</Wix>
WXS
}

# Writes the fragment FROM to TO with "/" for "\" in its relative sources, as wixl reads
# them (byte by byte: the fragments are windows-1252).
wixl_sources() { LC_ALL=C sed -E ':a; s/(Source="[^"\\]*)\\/\1\//; ta' "$1" >"$2"; }

# The paths the installer puts the files of the folder SRC in (only its folders FOLDER...,
# if named), sorted.
wixl_installed_files() {
  local src=$1
  shift
  (cd "$src" && find "${@:-.}" -type f) | sed 's|^\./||; s|^|Program Files/Test/|' | sort
}

# Builds Install.msi in the folder PROJECT from its Product.wxs and the FRAGMENTs (relative
# to PROJECT), and fails unless the installer's file list is EXPECTED.
wixl_check_installer() {
  local project=$1 expected=$2 listed
  shift 2
  (cd "$project" && wixl -o Install.msi Product.wxs "$@") || fail "wixl failed"
  listed=$(cd "$project" && msiextract -l Install.msi | sort)
  [ "$listed" = "$expected" ] || fail "the installer lists
$listed
and the tree holds
$expected"
}
