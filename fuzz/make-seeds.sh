#!/usr/bin/env bash
# Makes the seed inputs and dictionaries of every fuzz target from the sample
# content, the project's own packer and writers, and small generated inputs:
#   fuzz/make-seeds.sh <fuzz-build-dir>
# Seeds go to <build>/fuzz-seeds/<target>/, dictionaries to
# <build>/fuzz-dict/<target>.dict. Both are made afresh every time.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "$1" && pwd)"
seeds="$build/fuzz-seeds"
dicts="$build/fuzz-dict"
packer="$build/tools/packer"
spritec="$build/tools/spritec"
ircc="$build/tools/ircc"
soundgen="$build/tools/soundgen"
rm -rf "$seeds" "$dicts"
mkdir -p "$seeds" "$dicts"
work="$(mktemp -d "${QRN_FUZZ_TMPDIR:-${TMPDIR:-/tmp}}/qrn-seeds.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# Saves, records, the progress file, stored settings, content documents and
# the dictionaries drawn from the content and the catalogue.
QRN_FUZZ_TMPDIR="$work" "$build/fuzz/fuzz_seeds" "$seeds" "$dicts"
cp "$root"/fuzz/dict/*.dict "$dicts/"

# Archives as the packer writes them: the sample content, deflated and
# stored, and small folders that give short inputs.
mkdir -p "$seeds/zip" "$seeds/zfile" "$work/one" "$work/nested/Data/Deep" "$work/empty"
printf 'hello\n' >"$work/one/a.txt"
printf '<Root/>\n' >"$work/nested/Data/x.xml"
printf 'key\tvalue\n' >"$work/nested/Data/Deep/y.csv"
: >"$work/nested/zero"
"$packer" impak "$seeds/zip/content.impak" "$root/Content"
"$packer" impak "$seeds/zip/content-stored.impak" "$root/Content" --store
"$packer" impak "$seeds/zip/one.impak" "$work/one"
"$packer" impak "$seeds/zip/one-stored.impak" "$work/one" --store
"$packer" impak "$seeds/zip/nested.impak" "$work/nested"
"$packer" impak "$seeds/zip/empty.impak" "$work/empty"
# Forms the packer never writes: an archive comment, ZIP64 records, another
# method, an extra field.
python3 - "$seeds/zip" <<'EOF'
import sys, zipfile
out = sys.argv[1]
with zipfile.ZipFile(out + "/comment.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("a.txt", "hello hello hello\n")
    z.comment = b"a comment"
with zipfile.ZipFile(out + "/zip64.zip", "w", zipfile.ZIP_STORED, allowZip64=True) as z:
    with z.open("big.txt", "w", force_zip64=True) as f:
        f.write(b"small but marked large\n")
with zipfile.ZipFile(out + "/bzip2.zip", "w", zipfile.ZIP_BZIP2) as z:
    z.writestr("b.txt", "bzip2 member\n")
with zipfile.ZipFile(out + "/extra.zip", "w", zipfile.ZIP_DEFLATED) as z:
    info = zipfile.ZipInfo("c.txt", date_time=(2020, 1, 2, 3, 4, 6))
    info.extra = b"\x55\x54\x05\x00\x01\x00\x00\x00\x00"
    z.writestr(info, "member with an extra field\n")
EOF

# ".z" files of small content files and of nothing.
for file in Definitions/languages.xml Definitions/utilities.xml Language/en.csv; do
  "$packer" z "$root/Content/$file" "$seeds/zfile/$(basename "$file").z"
done
: >"$work/nothing"
"$packer" z "$work/nothing" "$seeds/zfile/empty.z"

# Atlas files as spritec writes them from the sample sources: the global atlases' map and
# description, and a sprite set's list with its atlas description (renamed to the
# target's fuzzed atlas, so the list's atlas is found).
mkdir -p "$seeds/atlas" "$work/bundle"
"$spritec" atlases "$root/Content/Sources/Atlases.xml" "$work/bundle"
"$spritec" set "$root/Content/Sources/SpriteSets/UI/testcard.xml" "$work/bundle/UI/testcard" UI/testcard
{ printf '\0'; cat "$work/bundle/Atlases/atlases.map"; } >"$seeds/atlas/spritec-map"
for description in "$work"/bundle/Atlases/*.txt; do
  { printf '\1'; cat "$description"; } >"$seeds/atlas/spritec-$(basename "$description" .txt)"
done
{ printf '\2'; sed 's/^atlas0/atlas/' "$work/bundle/UI/testcard/atlas.lst"; printf '\0'
  cat "$work/bundle/UI/testcard/atlas0.txt"; } >"$seeds/atlas/spritec-list"

# Layout names: every instance name of the sample layouts, one seed each.
mkdir -p "$seeds/layoutname"
n=0
grep -rhoE 'Instance="[^"]*"' "$root/Content/Sources/SpriteSets" | sed -E 's/^Instance="(.*)"$/\1/' | sort -u |
  while IFS= read -r name; do
    n=$((n + 1))
    printf '%s' "$name" >"$seeds/layoutname/name-$n"
  done

# Particle files: the sample sets.
mkdir -p "$seeds/particles"
cp "$root"/Content/Effects/*.pe "$seeds/particles/"

# Character files as ircc writes them from the sample and test descriptions, in the oldest and
# newest layouts.
mkdir -p "$seeds/irc"
for description in "$root"/Content/Sources/Characters/*/*.xml "$root"/tests/Tools/IrcBuild/Descriptions/*.xml; do
  name="$(basename "$description" .xml)"
  "$ircc" build "$description" "$seeds/irc/$name.irc"
  sed 's#<Character \([^>]*\)>#<Character \1><Format qua="0" act="1"/>#' "$description" >"$work/$name-old.xml"
  "$ircc" build "$work/$name-old.xml" "$seeds/irc/$name-old.irc"
done

# Sound files as soundgen writes them: the bundle's sounds and short tones, noise and chords of one
# and two channels; a three-channel Ogg file and hand-made 8-bit and odd-header WAV files for the
# refusals.
mkdir -p "$seeds/wav" "$seeds/ogg" "$work/sounds"
grep '^Sounds/' "$root/Content/Audio/soundgen.txt" >"$work/sounds.txt"
cat >>"$work/sounds.txt" <<'EOF'
seed/mono.wav tone 0.05 1 1000
seed/stereo.wav chord 0.05 2 500 750
seed/noise.wav noise 0.02 1
seed/mono.ogg tone 0.05 1 1000
seed/stereo.ogg chord 0.1 2 500 750
seed/noise.ogg noise 0.2 2
seed/three.ogg tone 0.05 3 600
EOF
"$soundgen" "$work/sounds.txt" "$work/sounds"
find "$work/sounds" -name '*.wav' -exec cp {} "$seeds/wav/" \;
find "$work/sounds" -name '*.ogg' -exec cp {} "$seeds/ogg/" \;
python3 - "$seeds/wav" <<'EOF'
import struct, sys, wave
out = sys.argv[1]
with wave.open(out + "/eight-bit.wav", "wb") as w:
    w.setnchannels(2)
    w.setsampwidth(1)
    w.setframerate(8000)
    w.writeframes(bytes(range(0, 256, 3)) * 4)
pcm = b"\x00\x10" * 200
fmt18 = struct.pack("<HHIIHHH", 1, 1, 22050, 44100, 2, 16, 0)
body = b"WAVE" + b"fmt " + struct.pack("<I", 18) + fmt18 + b"LIST" + struct.pack("<I", 4) + b"INFO"
body += b"data" + struct.pack("<I", len(pcm)) + pcm
with open(out + "/fmt18-list.wav", "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", len(body)) + body)
EOF
