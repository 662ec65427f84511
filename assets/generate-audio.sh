#!/usr/bin/env bash
# Generates the app's audio assets.
#   generate-audio.sh phrases <mode.txt> <voices.conf> <out-dir>
#       speaks every numbered line "NN. text" of <mode.txt> in each voice of <voices.conf> and writes
#       <out-dir>/phrase_NN_<voice>.mp3
#   generate-audio.sh sounds <recipes.sh> <asset-dir>
#       runs every recipe declared with "#> <path>" and writes <asset-dir>/<path> (MP3 or Ogg after the extension)
# Each file is written under a temporary name and renamed into place, so an interrupted run leaves no half file.
set -euo pipefail
# Quiet sox: errors only.
export SOX_OPTS="-V1"

encode() {  # encode <wav> <target>
  local tmp="$2.part"
  case "$2" in
    *.mp3) lame --quiet -V 5 "$1" "$tmp" ;;
    *.ogg) oggenc --quiet -q 4 -o "$tmp" "$1" ;;
    *) echo "generate-audio: no encoder for $2" >&2; return 1 ;;
  esac
  mv -f "$tmp" "$2"
}

phrases() {
  local text=$1 voices=$2 out=$3 work
  work=$(mktemp -d); trap 'rm -rf "$work"' RETURN
  mkdir -p "$out"
  local n=0 num line
  while IFS= read -r line || [ -n "$line" ]; do
    [[ $line =~ ^([0-9]+)\.[[:space:]]+(.+)$ ]] || continue
    num=$(printf '%02d' "$((10#${BASH_REMATCH[1]}))")
    local said=${BASH_REMATCH[2]}
    local name voice speed pitch effects
    while read -r name voice speed pitch effects; do
      [[ -z $name || $name == \#* ]] && continue
      # shellcheck disable=SC2086  # effects are a list of sox arguments
      espeak-ng -v "$voice" -s "$speed" -p "$pitch" -w "$work/s.wav" -- "$said"
      sox "$work/s.wav" -r 44100 -b 16 "$work/v.wav" $effects norm -1
      encode "$work/v.wav" "$out/phrase_${num}_${name}.mp3"
    done <"$voices"
    n=$((n + 1))
  done <"$text"
  [ "$n" -eq 30 ] || { echo "generate-audio: $text has $n phrases, expected 30" >&2; return 1; }
}

sounds() {
  local recipes=$1 out=$2
  # shellcheck source=/dev/null
  source "$recipes"
  WORK=$(mktemp -d); export WORK; trap 'rm -rf "$WORK"' RETURN
  local path fn
  while read -r path; do
    fn=$(basename "${path%.*}")
    mkdir -p "$(dirname "$out/$path")"
    "$fn" "$WORK/$fn.wav"
    encode "$WORK/$fn.wav" "$out/$path"
  done < <(sed -n 's/^#> //p' "$recipes")
}

case "${1:-}" in
  phrases) shift; phrases "$@" ;;
  sounds) shift; sounds "$@" ;;
  *) echo "usage: $0 phrases <mode.txt> <voices.conf> <out-dir> | sounds <recipes.sh> <asset-dir>" >&2; exit 2 ;;
esac
