#!/bin/sh
# zypdump --export and --delete on a container file written here byte by byte: the exported and the
# remaining documents are listed and compared with what they must hold.
set -e
zypdump="$1"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT

byte() { printf "\\$(printf '%03o' "$1")"; }
u32() {
  byte $(($1 & 255)); byte $(($1 >> 8 & 255)); byte $(($1 >> 16 & 255)); byte $(($1 >> 24 & 255))
}
zeros() { head -c "$1" /dev/zero; }
# A type record: name, container count, GUID seed.
record() {
  printf 'TYPE'; u32 0; u32 "$2"; u32 0
  i=0; while [ $i -lt 16 ]; do byte $(($3 * 16 + i)); i=$((i + 1)); done
  printf '%s' "$1"; zeros $((32 - ${#1}))
}
# A group: name index, transform reference, then its children (all below 128).
group() { printf 'CTNR'; zeros 3; byte "$2"; byte $(($# - 2)); n=$1; shift 2
  for c in "$@"; do byte "$c"; done; zeros 20; byte "$n"; }

# 1 root [2 3]; 2 left [4]; 3 right [4], its transform reference leading to the emitter 5;
# 4 shared; 5 an emitter in the layout of edition QUT whose comment is "fx".
{
  printf 'MOIK'; u32 33554432; zeros 16; u32 2; u32 5; u32 1; zeros 28
  record XGroup 4 1
  record ParticleEmitterContainer 1 2
  printf 'GUID'; zeros 12; printf 'SCHM'; u32 1; zeros 8
  printf 'STRS'; u32 6; u32 27; u32 0; u32 1; u32 6; u32 11; u32 17; u32 24
  printf '\000root\000left\000right\000shared\000fx\000'
  group 1 0 2 3
  group 2 0 4
  group 3 5 4
  group 4 0
  printf 'CTNR'; zeros 3; byte 5; zeros 412
} >"$d/fx.zyp"
"$zypdump" --edition QUT "$d/fx.zyp" >/dev/null

# The whole tree: the container reached twice is written once, the strings are those met, in the
# order the walk meets them.
"$zypdump" --edition QUT --export 1 "$d/all.zyp" "$d/fx.zyp"
cat >"$d/expected" <<'END'
header types=2 containers=5 root=1 strings=6
type 0 "XGroup" count=4 xtype=236
type 1 "ParticleEmitterContainer" count=1 xtype=100
string 1 "shared"
string 2 "left"
string 3 "fx"
string 4 "right"
string 5 "root"
container 1 XGroup size=28 tag=1 name="root [0.00; 0.00; 0.00; 0.00]"
container 2 XGroup size=27 tag=1 name="left [0.00; 0.00; 0.00; 0.00]"
container 3 XGroup size=27 tag=1 name="right [0.00; 0.00; 0.00; 0.00]"
container 4 XGroup size=26 tag=1 name="shared [0.00; 0.00; 0.00; 0.00]"
container 5 ParticleEmitterContainer size=416 tag=1 name="EmitterData"
END
"$zypdump" --edition QUT "$d/all.zyp" >"$d/actual"
diff "$d/expected" "$d/actual"

# A part of it: only its containers and the strings they use, written under the name given.
"$zypdump" --edition QUT --export 2 "$d/left" "$d/fx.zyp"
[ ! -e "$d/left.zyp" ]
mv "$d/left" "$d/left.zyp"
cat >"$d/expected" <<'END'
header types=1 containers=2 root=1 strings=3
type 0 "XGroup" count=2 xtype=236
string 1 "shared"
string 2 "left"
container 1 XGroup size=27 tag=1 name="left [0.00; 0.00; 0.00; 0.00]"
container 2 XGroup size=26 tag=1 name="shared [0.00; 0.00; 0.00; 0.00]"
END
"$zypdump" --edition QUT "$d/left.zyp" >"$d/actual"
diff "$d/expected" "$d/actual"

# For edition Q3D the emitter loses the 14 bytes of fields that edition lacks, and reads cleanly.
"$zypdump" --edition QUT --export 3 "$d/right.zyp" "$d/fx.zyp"
"$zypdump" --edition QUT --export 3 "$d/cut.zyp" --q3d "$d/fx.zyp"
"$zypdump" --edition QUT "$d/right.zyp" >"$d/actual"
grep -qx 'container 3 ParticleEmitterContainer size=416 tag=1 name="EmitterData"' "$d/actual"
"$zypdump" --edition Q3D "$d/cut.zyp" >"$d/actual"
grep -qx 'container 3 ParticleEmitterContainer size=402 tag=1 name="EmitterData"' "$d/actual"
"$zypdump" --edition Q3D --tree "$d/cut.zyp" >"$d/actual"
if grep -q 'error' "$d/actual"; then exit 1; fi

# Deleting the shared container: the references to it become 0 (the lists keep their counts, so
# "childs [1]" shows no child), the emitter moves up one. A resave of it lists nothing.
"$zypdump" --edition QUT --delete 4 "$d/fx.zyp" >"$d/listing"
cat >"$d/expected" <<'END'
header types=2 containers=4 root=1 strings=6
type 0 "XGroup" count=3 xtype=236
type 1 "ParticleEmitterContainer" count=1 xtype=100
string 1 "root"
string 2 "left"
string 3 "right"
string 4 "shared"
string 5 "fx"
container 1 XGroup size=28 tag=1 name="root"
container 2 XGroup size=27 tag=1 name="left"
container 3 XGroup size=27 tag=1 name="right"
container 4 ParticleEmitterContainer size=416 tag=1 name="EmitterData"
END
diff "$d/expected" "$d/listing"
"$zypdump" --edition QUT --delete 4 --resave "$d/rest.zyp" "$d/fx.zyp" >"$d/listing"
[ ! -s "$d/listing" ]
"$zypdump" --edition QUT --tree "$d/rest.zyp" | grep -v '^ *[A-Z][A-Za-z]* = ' >"$d/actual"
cat >"$d/expected" <<'END'
XGroup [1] "root"
  childs [2]
    XGroup [2] "left"
      childs [1]
    XGroup [3] "right"
      XContainer::ParticleEmitterContainer [4]
      childs [1]
END
diff "$d/expected" "$d/actual"

# Refusals and bad Ids.
status=0; "$zypdump" --delete 1 "$d/fx.zyp" >/dev/null 2>"$d/err" || status=$?
[ "$status" = 1 ]
grep -q 'The root container cannot be deleted' "$d/err"
status=0; "$zypdump" --export 6 "$d/none.zyp" "$d/fx.zyp" 2>/dev/null || status=$?
[ "$status" = 2 ]
[ ! -e "$d/none.zyp" ]
status=0; "$zypdump" --q3d "$d/fx.zyp" 2>/dev/null || status=$?
[ "$status" = 2 ]

# An Id that is empty or no number is refused, never taken for no Id at all; nothing is written.
for id in '' 'x1' '-1' '2 '; do
  status=0; "$zypdump" --export "$id" "$d/none.zyp" "$d/fx.zyp" >/dev/null 2>&1 || status=$?
  [ "$status" = 2 ]
  [ ! -e "$d/none.zyp" ]
  status=0
  "$zypdump" --delete "$id" --resave "$d/none.zyp" "$d/fx.zyp" >/dev/null 2>&1 || status=$?
  [ "$status" = 2 ]
  [ ! -e "$d/none.zyp" ]
done
status=0; "$zypdump" --resave '' "$d/fx.zyp" >/dev/null 2>&1 || status=$?
[ "$status" = 2 ]

# A folder as the output name is refused: nothing hidden goes into it, nothing is made beside it.
mkdir "$d/out"
for out in "$d/out/" "$d/out"; do
  status=0; "$zypdump" --resave "$out" "$d/fx.zyp" >/dev/null 2>&1 || status=$?
  [ "$status" = 1 ]
  [ -z "$(ls -A "$d/out")" ]
  [ ! -e "$d/out.zyp" ]
done
