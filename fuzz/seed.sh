#!/bin/sh
# Builds each fuzz target's seed corpus from the files the repository already holds: scenes,
# templates, scene lists, materials and play scripts from content/ and tests/, clips, models,
# and progress files written here. Nothing is copied into the repository itself.
#   fuzz/seed.sh CORPUS_DIR
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:?usage: fuzz/seed.sh CORPUS_DIR}"

for t in scene template registry script wav gltf progress; do
    mkdir -p "$out/$t"
done

copy() {  # copy TARGET FILE...
    target="$1"
    shift
    for f in "$@"; do
        [ -f "$f" ] || continue
        # One name per source file, so running this again changes nothing.
        name="$(printf '%s' "$f" | sed "s|^$root/||; s|/|_|g")"
        cp "$f" "$out/$target/$name"
    done
}

copy scene "$root"/content/scenes/*.json "$root"/tests/scenes/*.json "$root"/tests/scenes/render/*.json
copy template "$root"/content/templates/*.json "$root"/tests/scenes/templates/*.json
copy registry "$root"/content/registry.json "$root"/tests/scenes/registry.json
copy template "$root"/content/materials/*.json "$root"/tests/scenes/render/materials/*.json
copy script "$root"/tests/scripts/*.txt
copy wav "$root"/content/audio/button.wav "$root"/tests/scenes/audio/*.wav
copy gltf "$root"/tests/scenes/render/models/*.gltf "$root"/tests/scenes/render/models/*.glb

# Progress files: an empty one, a typical one, and one at the ends of the range.
cat > "$out/progress/empty.json" <<'JSON'
{"format": "moto-pursuit-progress", "version": 1, "values": {}}
JSON
cat > "$out/progress/typical.json" <<'JSON'
{
  "format": "moto-pursuit-progress",
  "version": 1,
  "comment": "a player half-way through mission 2",
  "values": {"CashPref": 1500, "LevelOpen": 8, "MissionOpen": 2, "Player2Buy": 1, "Gun4": 1}
}
JSON
cat > "$out/progress/limits.json" <<'JSON'
{"format": "moto-pursuit-progress", "version": 1,
 "values": {"CashPref": 2147483647, "Level1Check": -2147483648, "\u00e9t\u00e9": 0}}
JSON

# Scripts with the commands the fixtures leave out.
cat > "$out/script/commands.txt" <<'TXT'
scene plain
wait 0.5
frames 3
key Escape
hold Up 1
tap 960 540
pref CashPref 10
pref K -2147483648
expect pref CashPref >= 10
expect scene plain
expect active Ground
expect inactive Sky
expect log "nothing"
echo done
TXT
echo "fuzz: seed corpora in $out"
