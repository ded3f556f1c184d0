# The benchmarks' tree, sourced by their scripts: make_tree PROJECT makes PROJECT/Product.wxs
# and PROJECT/Src with 20,000 files: 10 first-level folders of 20 subfolders of 100 files.
make_tree() {
  local project=$1 f s i folder
  for f in $(seq -w 0 9); do
    for s in $(seq -w 0 19); do
      folder="$project/Src/Folder$f/Sub Folder $s"
      mkdir -p "$folder"
      for i in $(seq -w 0 99); do : >"$folder/Module $i.dll"; done
    done
  done
  : >"$project/Product.wxs"
}
