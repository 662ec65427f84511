#!/usr/bin/env bash
# Generates the app's audio assets.
#   generate-audio.sh phrases <mode> <mode.txt> <voices.conf> <modes.conf> <out-dir>
#       speaks every numbered line "NN. text" of <mode.txt> in each voice of <voices.conf>, delivered the way
#       <modes.conf> says for <mode>, and writes <out-dir>/phrase_NN_<voice>.mp3
#   generate-audio.sh sounds <recipes.sh> <out-dir>
#       runs every recipe declared with "#> audio/<path>" and writes <out-dir>/<path> (MP3 or Ogg after the
#       extension)
#   generate-audio.sh cached <entry-dir> <phrases|sounds> <arguments but the out-dir...>
#       makes <entry-dir> with the command above unless it is already complete. The entry is generated under a
#       temporary name and renamed into place once whole, under a lock, so builds running at once generate it
#       only once and an interrupted run never leaves a half set behind.
set -euo pipefail
# Quiet sox: errors only. Repeatable (-R): noise and dither are seeded, so the same packages always make the same
# bytes and every machine tests the sound every other machine tested.
export SOX_OPTS="-V1 -R"

die() {
  echo "generate-audio: $*" >&2
  exit 1
}

# Every file goes straight to its name: "cached" makes a whole entry under a temporary name, so a half-written file
# is never seen.
encode() { # encode <wav> <target>
  case "$2" in
    *.mp3) lame --quiet -V 5 "$1" "$2" ;;
    *.ogg) oggenc --quiet -q 4 --serial 1 -o "$2" "$1" ;;
    *) die "no encoder for $2" ;;
  esac
}

# encode_near_full_scale <wav normalised to -1 dBFS> <target>: encodes, and where the encoder pushed the decoded
# peak to full scale (it clips in every player), lowers the level half a decibel at a time and encodes again.
# Processes are dear here (four per phrase already), so the peak is read without awk.
encode_near_full_scale() {
  local try stats peak hundredths
  for try in 1 2 3 4; do
    encode "$1" "$2"
    stats=$(sox "$2" -n stats 2>&1)
    [[ $stats =~ Pk\ lev\ dB\ +(-?)([0-9]+)\.([0-9]+) ]] || die "no peak level for $2"
    peak="${BASH_REMATCH[1]}${BASH_REMATCH[2]}.${BASH_REMATCH[3]}"
    hundredths=$((10#${BASH_REMATCH[2]}${BASH_REMATCH[3]}))
    [ -n "${BASH_REMATCH[1]}" ] && [ "$hundredths" -gt 20 ] && return 0
    sox "$1" "$1.quieter.wav" gain -0.5 && mv -f "$1.quieter.wav" "$1"
  done
  die "$2 still peaks at $peak dBFS"
}

# Festival reads the texts from a Scheme string.
scheme_string() {
  local s=${1//\\/\\\\}
  printf '"%s"' "${s//\"/\\\"}"
}

# speak_<engine> <voice> <pitch factor> <rate> <dir>: speaks TEXTS[i] into <dir>/<NUMS[i]>.wav.
speak_flite() {
  local voice=$1 pitch=$2 rate=$3 dir=$4 i stretch
  stretch=$(awk -v r="$rate" 'BEGIN { printf "%.4f", 1 / r }')
  for i in "${!NUMS[@]}"; do
    flite -voice "$voice" --setf duration_stretch="$stretch" --setf f0_shift="$pitch" \
      -t "${TEXTS[$i]}" -o "$dir/${NUMS[$i]}.wav"
  done
}

speak_festival() {
  local voice=$1 pitch=$2 rate=$3 dir=$4 i script="$4/speak.scm"
  [ "$pitch" = 1 ] || die "festival voice $voice: no pitch shift"
  {
    echo "(voice_$voice)"
    # Diphone voices stretch their durations; HTS voices take the engine's speed factor.
    awk -v r="$rate" 'BEGIN { printf "(Parameter.set (quote Duration_Stretch) %.4f)\n", 1 / r }'
    echo "(if (symbol-bound? 'hts_engine_params)" \
      "(set! hts_engine_params (append hts_engine_params (list (list \"-r\" $rate)))))"
    for i in "${!NUMS[@]}"; do
      echo "(utt.save.wave (utt.synth (Utterance Text $(scheme_string "${TEXTS[$i]}"))) \"$dir/${NUMS[$i]}.wav\" 'riff)"
    done
  } >"$script"
  festival -b "$script"
}

phrases() {
  local mode=$1 text=$2 voices=$3 modes=$4 out=$5 work
  work=$(mktemp -d)
  trap 'rm -rf "$work"' RETURN
  mkdir -p "$out"

  NUMS=() TEXTS=()
  local line
  while IFS= read -r line || [ -n "$line" ]; do
    [[ $line =~ ^([0-9]+)\.[[:space:]]+(.+)$ ]] || continue
    NUMS+=("$(printf '%02d' "$((10#${BASH_REMATCH[1]}))")")
    TEXTS+=("${BASH_REMATCH[2]}")
  done <"$text"
  [ "${#NUMS[@]}" -eq 30 ] || die "$text has ${#NUMS[@]} phrases, expected 30"

  local m_rate m_effects
  read -r m_rate m_effects < <(awk -v m="$mode" '$1 == m { $1 = ""; print; found = 1 } END { exit !found }' "$modes") ||
    die "$modes has no line for $mode"

  local name engine voice semitones rate effects pitch i dir
  while read -r name engine voice semitones rate effects; do
    [[ -z $name || $name == \#* ]] && continue
    pitch=$(awk -v s="$semitones" 'BEGIN { printf "%.4g", 2 ^ (s / 12) }')
    rate=$(awk -v a="$rate" -v b="$m_rate" 'BEGIN { printf "%.4f", a * b }')
    dir="$work/$name"
    mkdir -p "$dir"
    "speak_$engine" "$voice" "$pitch" "$rate" "$dir"
    for i in "${!NUMS[@]}"; do
      # Trim the synthesiser's silences so a phrase starts at once, leave a short tail for the effects, then
      # bring the peak to -1 dBFS. "gain -h" gives the boosting effects headroom, so nothing clips on the way.
      # shellcheck disable=SC2086  # effects are lists of sox arguments
      sox "$dir/${NUMS[$i]}.wav" -b 16 "$dir/v.wav" gain -h \
        silence 1 0.01 -50d reverse silence 1 0.01 -50d reverse pad 0.03 0.2 $effects $m_effects rate 44100 norm -1
      encode_near_full_scale "$dir/v.wav" "$out/phrase_${NUMS[$i]}_$name.mp3"
    done
  done <"$voices"
}

sounds() {
  local recipes=$1 out=$2
  # shellcheck source=/dev/null
  source "$recipes"
  WORK=$(mktemp -d)
  export WORK
  trap 'rm -rf "$WORK"' RETURN
  local path fn target
  while read -r path; do
    fn=$(basename "${path%.*}")
    target="$out/${path#audio/}"
    mkdir -p "$(dirname "$target")"
    "$fn" "$WORK/$fn.wav"
    encode_near_full_scale "$WORK/$fn.wav" "$target"
  done < <(sed -n 's/^#> //p' "$recipes")
}

# Entries of the same kind that no build has used for this many days are removed when a new one is made.
PRUNE_DAYS=30

cached() {
  local entry=$1
  shift
  if [ -f "$entry/.complete" ]; then
    touch "$entry/.complete"
    return 0
  fi
  local root name
  root=$(dirname "$entry")
  name=$(basename "$entry")
  mkdir -p "$root"
  exec 9>"$root/.$name.lock"
  flock 9
  # Another build may have made it while this one waited.
  if [ -f "$entry/.complete" ]; then
    touch "$entry/.complete"
    return 0
  fi
  # Whatever an interrupted run left is garbage now that this run holds the lock.
  rm -rf "$entry" "$root/.$name.tmp."*
  local tmp
  tmp=$(mktemp -d "$root/.$name.tmp.XXXXXX")
  trap 'rm -rf "$tmp"' EXIT
  bash "$0" "$@" "$tmp"
  # Builds share the entry: nobody may change a file in it.
  find "$tmp" -type f -exec chmod a-w {} +
  chmod 755 "$tmp"
  touch "$tmp/.complete"
  mv -T "$tmp" "$entry"
  trap - EXIT
  # Drop stale entries of the same kind (same name up to the final "-<hash>").
  local sibling
  for sibling in "$root/${name%-*}"-*; do
    [ "$sibling" != "$entry" ] && [ -f "$sibling/.complete" ] || continue
    if [ -n "$(find "$sibling/.complete" -mtime +"$PRUNE_DAYS")" ]; then
      chmod -R u+w "$sibling"
      rm -rf "$sibling"
    fi
  done
}

case "${1:-}" in
  phrases)
    shift
    [ $# -eq 5 ] || die "usage: phrases <mode> <mode.txt> <voices.conf> <modes.conf> <out-dir>"
    phrases "$@"
    ;;
  sounds)
    shift
    [ $# -eq 2 ] || die "usage: sounds <recipes.sh> <out-dir>"
    sounds "$@"
    ;;
  cached)
    shift
    [ $# -ge 2 ] || die "usage: cached <entry-dir> <phrases|sounds> <arguments but the out-dir...>"
    cached "$@"
    ;;
  *)
    echo "usage: $0 phrases <mode> <mode.txt> <voices.conf> <modes.conf> <out-dir>" \
      "| sounds <recipes.sh> <out-dir> | cached <entry-dir> <command> <arguments...>" >&2
    exit 2
    ;;
esac
