#!/bin/sh
# Builds each fuzz target's seed corpus from the files the repository already holds (scenes,
# templates, scene lists, materials, play scripts, keyframe files, models, the layers and links
# settings from content/ and tests/) and from files the game writes as it runs: it plays GAME
# (the game binary of the same build) headless on small scenes and short scripts to make
# navigation caches, replays, event logs and analytics sinks, and adds damaged copies of them.
# Nothing is copied into the repository itself.
#   fuzz/seed.sh CORPUS_DIR [GAME]      GAME: CORPUS_DIR/../moto-pursuit unless given
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:?usage: fuzz/seed.sh CORPUS_DIR [GAME]}"
game="${2:-$(dirname "$out")/moto-pursuit}"

targets="scene template registry script wav gltf progress keyframes layers links navcache replay
rig clips eventlog sink image store"
for t in $targets; do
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

# Every scene of the game and of the test fixtures (cities, levels, the world's and the menus'
# fixtures), but not the other JSON files that live among them.
scenes="$(find "$root/content/scenes" "$root/tests/scenes" -name '*.json' \
    ! -path '*/templates/*' ! -path '*/materials/*' ! -path '*/animations/*' \
    ! -name registry.json ! -name layers.json | sort)"
# shellcheck disable=SC2086
copy scene $scenes
copy template "$root"/content/templates/*.json "$root"/tests/scenes/templates/*.json \
    "$root"/tests/scenes/*/templates/*.json
copy registry "$root"/content/registry.json "$root"/tests/scenes/registry.json \
    "$root"/tests/scenes/*/registry.json
copy template "$root"/content/materials/*.json "$root"/tests/scenes/render/materials/*.json
copy script "$root"/tests/scripts/*.txt "$root"/tests/app/report/*.txt "$root"/tests/app/replay/*.txt
copy wav "$root"/content/audio/button.wav "$root"/tests/scenes/audio/*.wav
copy gltf "$root"/tests/scenes/render/models/*.gltf "$root"/tests/scenes/render/models/*.glb
copy keyframes "$root"/content/animations/*.json "$root"/tests/scenes/*/animations/*.json
copy layers "$root"/content/physics/layers.json "$root"/tests/scenes/physics/layers.json
copy links "$root"/content/settings/links.json
# Rigs: the skinned and animated test models, and the game's characters and vehicles (the small
# ones; a model past the input limit would only be cut short).
copy rig "$root"/tests/scenes/anim/models/*.gltf "$root"/tests/scenes/anim/models/*.glb \
    "$root"/tests/scenes/render/models/*.gltf "$root"/tests/scenes/render/models/*.glb
for f in "$root"/content/models/*.glb; do
    [ "$(wc -c <"$f")" -le 262144 ] && copy rig "$f"
done

# Pictures: the game's textures and the test fixtures' that fit the input limit, in each format
# the decoder reads.
for f in $(find "$root/content/textures" "$root/tests" \( -name '*.png' -o -name '*.jpg' \
    -o -name '*.tga' -o -name '*.bmp' \) | sort); do
    [ "$(wc -c <"$f")" -le 262144 ] && copy image "$f"
done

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

# A keyframe file with each kind of track, both interpolations and both kinds of blend.
cat > "$out/keyframes/every-kind.json" <<'JSON'
{
  "comment": "every kind of key",
  "clips": {
    "bob": {"length": 2, "loop": false, "interpolation": "step", "tracks": [
      {"node": ".", "position": [[0, 0, 0, 0], [1, 0, 0.5, 0], [2, 0, 0, 0]]},
      {"node": "Body/Head", "scale": [[0, 1, 1, 1], [1, 1.1, 1.1, 1.1]], "interpolation": "linear"}
    ]},
    "turn": {"tracks": [
      {"node": "Arm", "rotation": [[0, 0, 0, 0, 1], [0.5, 0, 0.7071, 0, 0.7071]]},
      {"node": "Leg", "eulerAngles": [[0, 0, 0, 0], [0.25, -30, 90, 180], [1, 0, 0, 0]]}
    ]}
  },
  "blends": {
    "speed": {"parameter": "speed", "clips": [{"clip": "bob", "at": 0}, {"clip": "turn", "at": 1}]},
    "move": {"parameters": ["x", "y"], "clips": [{"clip": "bob", "at": [0, 0]},
                                                 {"clip": "turn", "at": [1, 1]}]}
  }
}
JSON

# The two option codecs of the animation players, as scenes write them and with every option.
cat > "$out/clips/options.json" <<'JSON'
{"idle": {}, "shoot": {"loop": false, "speed": 1.5}, "walk": {"from": "Armature|Walk"},
 "wave": {"source": "keyframes:wave.json", "comment": "a clip of its own file"}}
JSON
cat > "$out/clips/blend1d.json" <<'JSON'
{"speed": {"parameter": "speed", "clips": [{"clip": "walk", "at": 0.5}, {"clip": "run", "at": 1}]}}
JSON
cat > "$out/clips/blend2d.json" <<'JSON'
{"move": {"parameters": ["horizontal", "vertical"],
          "clips": [{"clip": "idle", "at": [0, 0]}, {"clip": "walk", "at": [0, 1]},
                    {"clip": "back", "at": [0, -1]}, {"clip": "left", "at": [-1, 0]},
                    {"clip": "right", "at": [1, 0]}]}}
JSON
if command -v jq >/dev/null 2>&1; then
    # The clips and blends fields of every scene and template that has them.
    for f in $scenes "$root"/tests/scenes/*/templates/*.json "$root"/content/templates/*.json; do
        jq -c '.. | objects | (.clips?, .blends?) | objects' "$f" 2>/dev/null |
            while IFS= read -r value; do
                printf '%s\n' "$value" > "$out/clips/$(basename "$f" .json)-$(printf '%s' "$value" |
                    cksum | cut -d' ' -f1).json"
            done
    done
fi

# The damaged stores of the test fixtures, as the store and as its only backup.
for f in "$root"/tests/scenes/store/*.db; do
    [ -f "$f" ] || continue
    for mode in 0 1; do
        { printf "\\00$mode"; cat "$f"; } > "$out/store/$(basename "$f")-$mode"
    done
done

# Files only a run of the game writes.
if [ ! -x "$game" ]; then
    echo "fuzz: no game at $game; the navcache, replay, eventlog and sink corpora hold only" \
        "what is written here" >&2
else
    runs="$(mktemp -d)"
    trap 'rm -rf "$runs"' EXIT
    play() {  # play DATA_DIR ARGS...: the game headless, quiet, whatever it exits with
        data="$1"
        shift
        SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "$game" --headless --data-dir "$data" \
            "$@" >/dev/null 2>&1 || true
    }
    # Navigation caches of the small nav fixtures: one tile, several, a mesh of triangles.
    for s in nav_wall nav_city nav_static_mesh nav_serpentine; do
        play "$runs/nav" --content "$root/tests/scenes/nav" --scene "$s" --frames 2
    done
    for f in "$runs"/nav/navcache/*.navmesh; do
        [ -f "$f" ] && cp "$f" "$out/navcache/$(basename "$f")"
    done

    # Replays: a scripted ride through levels and a scene change by a background load, a short
    # script of taps and keys, and a run without a script.
    cat > "$runs/short.txt" <<'TXT'
scene main_menu
wait 0.2
tap 960 540
key Escape
hold Up 0.3
tap 100.5 200.25
wait 0.5
TXT
    play "$runs/r1" --script "$root/tests/app/replay/ride_level1.txt" --record "$runs/ride.mpreplay"
    play "$runs/r2" --script "$runs/short.txt" --record "$runs/short.mpreplay"
    play "$runs/r3" --scene main_menu --frames 90 --record "$runs/menu.mpreplay"
    for f in "$runs"/*.mpreplay; do
        [ -f "$f" ] && cp "$f" "$out/replay/$(basename "$f")"
    done

    # The analytics report's inputs, from the report tests' runs: an event log and a sink.
    for s in first_run second_run; do
        play "$runs/a" --script "$root/tests/app/report/$s.txt"
        [ -f "$runs/a/EventLog.txt" ] && cp "$runs/a/EventLog.txt" "$out/eventlog/$s.txt"
        [ -f "$runs/a/analytics.db" ] && cp "$runs/a/analytics.db" "$out/sink/$s.db"
        # The progress store and its backup after the run; the store target's first byte says
        # where a file goes (0 the store, 1 its only backup, 2 both).
        for f in "$runs/a/prefs.db" "$runs/a/prefs.db.backup-1"; do
            [ -f "$f" ] || continue
            for mode in 0 1 2; do
                { printf "\\00$mode"; cat "$f"; } > "$out/store/$s-$(basename "$f")-$mode"
            done
        done
    done
fi

# Damaged copies: cut short at a third, a byte flipped in the middle, and the first 64 bytes
# zeroed. The fuzzer damages files further as it goes.
damage() {  # damage TARGET: from each whole file of TARGET's corpus
    for f in "$out/$1"/*; do
        case "$f" in *.cut | *.flip | *.zero) continue ;; esac
        [ -f "$f" ] || continue
        size="$(wc -c <"$f")"
        [ "$size" -gt 64 ] || continue
        head -c $((size / 3)) "$f" > "$f.cut"
        cp "$f" "$f.flip"
        printf '\377' | dd of="$f.flip" bs=1 seek=$((size / 2)) conv=notrunc 2>/dev/null
        cp "$f" "$f.zero"
        dd if=/dev/zero of="$f.zero" bs=64 count=1 conv=notrunc 2>/dev/null
    done
}
for t in navcache replay eventlog sink store; do
    damage "$t"
done
printf 'GIF89a' > "$out/navcache/foreign.gif"
: > "$out/navcache/empty"
printf 'MPREPLAY\002' > "$out/replay/future-format"
printf '[2024-05-01 12:00:00]CustomEvent - \n[]\n\000\377\376 - x\r\n' > "$out/eventlog/odd-lines.txt"
echo "fuzz: seed corpora in $out"
