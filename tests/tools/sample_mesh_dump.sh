#!/bin/sh
# usage: sample_mesh_dump.sh MAKE-SAMPLE ZYPDUMP
# Writes the sample and prints the scene its graph set builds: the model's group tree with both
# crates filled from the shared geometry and textured by the shared texture map, the clips of its
# library, the image met last and the one texture queued for upload.
set -eu
make_sample=$1
zypdump=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

"$make_sample" "$dir/demo.zyp" >/dev/null
"$zypdump" --mesh 1 "$dir/demo.zyp" >"$dir/mesh.txt"
cat >"$dir/expected.txt" <<'END'
GR "Root" #5 v=0 f=0 tex=0 box=(0.00, 0.00, 0.00)..(0.00, 0.00, 0.00)
  SH "Crate" #10 v=24 f=12 tex=14 box=(-0.50, -0.50, -0.50)..(0.50, 0.50, 0.50)
  GR "Left arm" #6 v=0 f=0 tex=0 box=(0.00, 0.00, 0.00)..(0.00, 0.00, 0.00)
    SH "Small crate" #11 v=24 f=12 tex=14 box=(-0.50, -0.50, -0.50)..(0.50, 0.50, 0.50)
  GS "Right arm" #7 v=0 f=0 tex=0 box=(0.00, 0.00, 0.00)..(0.00, 0.00, 0.00)
flags image=0 mesh=0 anim=1
clips "Spin" "Hop"
current image 15
texture 14 RGB8 16x16 levels=5 repeat
END
diff "$dir/expected.txt" "$dir/mesh.txt"
