#!/bin/sh
# zypdump's model exchange on the sample file: the crate shape goes out as a model file and as a
# 3DS file and comes back into the document, which then saves and loads cleanly; the exports write
# their textures beside them, and an export that cannot write its file writes no texture either.
# An import that cannot find a texture still writes the rest and says so, with status 3; one that
# is refused writes nothing, with status 1.
set -e
make_sample="$1"
zypdump="$2"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
"$make_sample" "$d/demo.zyp" >/dev/null
crate=$("$zypdump" "$d/demo.zyp" | sed -n 's/^container \([0-9]*\) XShape .*name="Crate \[.*/\1/p')
test -n "$crate"
texture=$("$zypdump" "$d/demo.zyp" | sed -n 's/^container \([0-9]*\) XImage .*name=""crate.tga".*/\1/p')

"$zypdump" --export-zyp3d "$crate" "$d/crate.zyp3d" "$d/demo.zyp"
test -s "$d/crate.zyp3d"
test -s "$d/XTexture#$texture.tga"
"$zypdump" --import-zyp3d "$crate" "$d/crate.zyp3d" --resave "$d/zyp3d.zyp" "$d/demo.zyp" >/dev/null
"$zypdump" "$d/zyp3d.zyp" >/dev/null

"$zypdump" --export-3ds "$crate" "$d/crate.3ds" "$d/demo.zyp"
test -s "$d/#$texture.tga"
"$zypdump" --import-3ds "$crate" "$d/crate.3ds" --resave "$d/3ds.zyp" "$d/demo.zyp" >/dev/null
"$zypdump" "$d/3ds.zyp" >/dev/null

# An export to a name that is a folder is refused before anything is written: the textures of
# the earlier exports stay as they are.
mkdir "$d/out"
printf 'old' > "$d/XTexture#$texture.tga"
printf 'old' > "$d/#$texture.tga"
for option in --export-zyp3d --export-3ds; do
  status=0; "$zypdump" "$option" "$crate" "$d/out" "$d/demo.zyp" >/dev/null 2>"$d/err" || status=$?
  [ "$status" = 1 ]
  grep -q 'names a folder' "$d/err"
done
test "$(cat "$d/XTexture#$texture.tga")" = old
test "$(cat "$d/#$texture.tga")" = old
test -z "$(ls -A "$d/out")"

# A file that is no model changes nothing and says so.
printf 'nothing' > "$d/bad.zyp3d"
status=0
"$zypdump" --import-zyp3d "$crate" "$d/bad.zyp3d" --resave "$d/bad.zyp" "$d/demo.zyp" \
  >/dev/null 2>"$d/err" || status=$?
[ "$status" = 1 ]
grep -q 'Bad format Zyp3D!!!' "$d/err"
test ! -e "$d/bad.zyp"

# A model whose texture is gone beside it: the geometry is written, the texture named.
mkdir "$d/bare"
cp "$d/crate.zyp3d" "$d/bare/crate.zyp3d"
status=0
"$zypdump" --import-zyp3d "$crate" "$d/bare/crate.zyp3d" --resave "$d/bare.zyp" "$d/demo.zyp" \
  >/dev/null 2>"$d/err" || status=$?
[ "$status" = 3 ]
grep -q "XTexture#$texture.tga" "$d/err"
test -s "$d/bare.zyp"
echo ok
