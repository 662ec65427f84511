# Sound recipes: one shell function per sound, synthesised with sox into the WAV file named by "$1".
# A line "#> <path>" declares the asset the function right below it makes; the function's name is the file's
# base name. The build reads these lines to know every output; the generator encodes each WAV as MP3 (lame) or
# Ogg Vorbis (oggenc) after the path's extension. All sounds are 44.1 kHz mono.

# p <sox effects...>: a generated source as a sox pipe input, for mixing (-m) or joining.
p() { printf '|sox -n -r 44100 -c 1 -p %s' "$*"; }
# mix <out> <inputs...>: the inputs played together; cat_ <out> <inputs...>: one after the other.
# finish <file> <effects...>: applies the effects to the file in place and normalises it to -1 dBFS.
silence() { p synth "$1" sine 0 vol 0; }
# tmp: a fresh scratch WAV for a part that is built first and then joined or mixed.
tmp() { mktemp --suffix=.wav -p "${WORK:-/tmp}"; }
mix() { local o=$1; shift; sox -m "$@" -r 44100 -c 1 "$o"; }
cat_() { local o=$1; shift; sox "$@" -r 44100 -c 1 "$o"; }
finish() { sox "$1" -b 16 "$1.tmp.wav" gain -h "${@:2}" norm -1 && mv "$1.tmp.wav" "$1"; }

# ---- taunt --------------------------------------------------------------------------------------------------
#> audio/sfx/taunt_airhorn.mp3
taunt_airhorn() {
  mix "$1" "$(p synth 1.4 sawtooth 233 sawtooth 235)" "$(p synth 1.4 sawtooth 294)" "$(p synth 1.4 sawtooth 349)"
  finish "$1" overdrive 12 lowpass 2600 fade 0.02 1.4 0.15
}
#> audio/sfx/taunt_bikehorn.mp3
taunt_bikehorn() {
  cat_ "$1" "$(p synth 0.22 square 520-470 pad 0 0.08)" "$(p synth 0.3 square 520-450 pad 0 0.05)"
  finish "$1" bandpass 900 1.5q overdrive 6
}
#> audio/sfx/taunt_brakes.mp3
taunt_brakes() {
  mix "$1" "$(p synth 1.6 sine 3100-2500 tremolo 18 40)" "$(p synth 1.6 pinknoise bandpass 2800 4q gain -6)"
  finish "$1" fade 0.05 1.6 0.3
}
#> audio/sfx/taunt_buzzer.mp3
taunt_buzzer() {
  mix "$1" "$(p synth 1.0 square 110)" "$(p synth 1.0 square 113)"
  finish "$1" lowpass 1800 fade 0.01 1.0 0.05
}
#> audio/sfx/taunt_dogbark.mp3
taunt_dogbark() {
  local bark; bark="$(p synth 0.16 sawtooth 620-260 synth 0.16 brownnoise mix bandpass 700 1q fade 0.005 0.16 0.08)"
  cat_ "$1" "$bark" "$(silence 0.12)" "$bark" "$(silence 0.3)" "$bark"
  finish "$1" overdrive 8
}
#> audio/sfx/taunt_fart.mp3
taunt_fart() {
  mix "$1" "$(p synth 0.9 sawtooth 78-52 tremolo 28 90)" "$(p synth 0.9 brownnoise gain -10 tremolo 28 90)"
  finish "$1" lowpass 420 overdrive 10 fade 0.02 0.9 0.2
}
#> audio/sfx/taunt_glassbreak.mp3
taunt_glassbreak() {
  mix "$1" "$(p synth 1.3 whitenoise highpass 2500 fade q 0.001 1.3 1.25)" \
    "$(p synth 1.3 sine 3520 fade q 0.001 1.3 1.1 delay 0.03)" "$(p synth 1.3 sine 4730 fade q 0.001 1.3 0.9 delay 0.07)" \
    "$(p synth 1.3 sine 6150 fade q 0.001 1.3 0.8 delay 0.12)" "$(p synth 1.3 sine 5210 fade q 0.001 1.3 0.7 delay 0.2)"
  finish "$1" trim 0 1.5
}
#> audio/sfx/taunt_glassclink.mp3
taunt_glassclink() {
  local clink; clink="$(p synth 0.6 sine 2093 synth 0.6 sine mix 3140 fade q 0.001 0.6 0.58)"
  cat_ "$1" "$clink" "$clink"
  finish "$1"
}
#> audio/sfx/taunt_kazoo.mp3
taunt_kazoo() {
  cat_ "$1" "$(p synth 0.35 sawtooth 392)" "$(p synth 0.35 sawtooth 370)" "$(p synth 0.35 sawtooth 349)" \
    "$(p synth 0.9 sawtooth 330 tremolo 6 30)"
  finish "$1" tremolo 90 20 bandpass 1100 0.8q overdrive 14 fade 0.03 1.95 0.2
}
#> audio/sfx/taunt_recordscratch.mp3
taunt_recordscratch() {
  cat_ "$1" "$(p synth 0.18 sawtooth 300-1400 synth 0.18 pinknoise mix)" "$(p synth 0.25 sawtooth 1400-180 synth 0.25 pinknoise mix)" \
    "$(p synth 0.12 sawtooth 250-900 synth 0.12 pinknoise mix)"
  finish "$1" bandpass 1200 0.7q fade 0.005 0.55 0.05
}
#> audio/sfx/taunt_rubberchicken.mp3
taunt_rubberchicken() {
  cat_ "$1" "$(p synth 0.25 square 900-1500 tremolo 45 60)" "$(p synth 0.45 square 1500-800 tremolo 45 60)"
  finish "$1" bandpass 1400 1q fade 0.01 0.7 0.1
}
#> audio/sfx/taunt_splat.mp3
taunt_splat() {
  mix "$1" "$(p synth 0.5 brownnoise lowpass 900 fade q 0.002 0.5 0.48)" "$(p synth 0.5 sine 140-35 fade q 0.002 0.5 0.45)" \
    "$(p synth 0.5 whitenoise bandpass 1800 2q fade q 0.001 0.5 0.49 gain -8)"
  finish "$1" overdrive 10
}
#> audio/sfx/taunt_whistle.mp3
taunt_whistle() {
  cat_ "$1" "$(p synth 0.7 sine 800-2400)" "$(p synth 0.6 sine 2400-700)"
  finish "$1" fade 0.02 1.3 0.1
}

# ---- encourage ----------------------------------------------------------------------------------------------
#> audio/sfx/encourage_airhorn.mp3
encourage_airhorn() {
  local blast; blast="$(p synth 0.35 sawtooth 440 synth 0.35 sawtooth mix 554 synth 0.35 sawtooth mix 659 fade 0.01 0.35 0.05 pad 0 0.08)"
  cat_ "$1" "$blast" "$blast" "$(p synth 0.8 sawtooth 440 synth 0.8 sawtooth mix 554 synth 0.8 sawtooth mix 659 fade 0.01 0.8 0.15)"
  finish "$1" overdrive 8 lowpass 3000
}
#> audio/sfx/encourage_applause.mp3
encourage_applause() {
  mix "$1" "$(p synth 2.5 whitenoise tremolo 11 90 bandpass 2400 0.8q)" "$(p synth 2.5 pinknoise tremolo 17 80 bandpass 1600 0.8q)" \
    "$(p synth 2.5 whitenoise tremolo 23 85 highpass 3000)"
  finish "$1" fade 0.3 2.5 0.6
}
#> audio/sfx/encourage_chaching.mp3
encourage_chaching() {
  cat_ "$1" "$(p synth 0.12 whitenoise bandpass 3000 1q fade q 0.001 0.12 0.1)" \
    "$(p synth 1.0 sine 2637 synth 1.0 sine mix 3520 synth 1.0 sine mix 5274 fade q 0.002 1.0 0.95)"
  finish "$1"
}
#> audio/sfx/encourage_crowdcheer.mp3
encourage_crowdcheer() {
  mix "$1" "$(p synth 2.6 pinknoise bandpass 900 1.2q tremolo 4 40)" "$(p synth 2.6 brownnoise bandpass 500 1q tremolo 3 30)" \
    "$(p synth 2.6 whitenoise tremolo 14 90 bandpass 2500 1q gain -6)"
  finish "$1" fade 0.6 2.6 0.8
}
#> audio/sfx/encourage_ding.mp3
encourage_ding() {
  mix "$1" "$(p synth 1.2 sine 1318.5 fade q 0.002 1.2 1.18)" "$(p synth 1.2 sine 2637 fade q 0.002 1.2 0.8 gain -8)"
  finish "$1"
}
#> audio/sfx/encourage_fanfare.mp3
encourage_fanfare() {
  cat_ "$1" "$(p synth 0.16 sawtooth 523 pad 0 0.04)" "$(p synth 0.16 sawtooth 659 pad 0 0.04)" \
    "$(p synth 0.16 sawtooth 784 pad 0 0.04)" "$(p synth 0.9 sawtooth 1046 synth 0.9 sawtooth mix 784 tremolo 5 15)"
  finish "$1" lowpass 3200 overdrive 4 reverb 30 fade 0.01 1.6 0.25
}
#> audio/sfx/encourage_fireworks.mp3
encourage_fireworks() {
  local boom; boom=$(tmp)
  mix "$boom" "$(p synth 1.7 brownnoise lowpass 350 fade q 0.002 1.7 1.6)" \
    "$(p synth 1.7 whitenoise tremolo 19 95 highpass 2500 fade q 0.01 1.7 1.5 gain -10)"
  cat_ "$1" "$(p synth 0.7 sine 700-2600 gain -10)" "$boom"
  finish "$1" fade 0.02 2.4 0.3
}
#> audio/sfx/encourage_orchestralsting.mp3
encourage_orchestralsting() {
  mix "$1" "$(p synth 2.0 sawtooth 130.8 fade 0.01 2.0 1.4)" "$(p synth 2.0 sawtooth 261.6 fade 0.01 2.0 1.4)" \
    "$(p synth 2.0 square 329.6 fade 0.01 2.0 1.4 gain -4)" "$(p synth 2.0 sawtooth 392 fade 0.01 2.0 1.4)" \
    "$(p synth 2.0 sine 523.3 fade 0.01 2.0 1.4)" "$(p synth 0.3 brownnoise lowpass 200 fade q 0.001 0.3 0.29)"
  finish "$1" lowpass 2500 reverb 60
}
#> audio/sfx/encourage_ping.mp3
encourage_ping() {
  mix "$1" "$(p synth 0.5 sine 1760 fade q 0.002 0.5 0.48)" "$(p synth 0.5 sine 3520 fade q 0.002 0.5 0.3 gain -10)"
  finish "$1"
}
#> audio/sfx/encourage_schoolbell.mp3
encourage_schoolbell() {
  mix "$1" "$(p synth 2.0 square 1150 tremolo 22 100)" "$(p synth 2.0 sine 2300 tremolo 22 100 gain -6)"
  finish "$1" bandpass 1500 1q fade 0.01 2.0 0.3
}
#> audio/sfx/encourage_sparkle.mp3
encourage_sparkle() {
  local n parts=(); for n in 2093 2637 3136 4186 5274 6272; do parts+=("$(p synth 0.08 sine $n fade q 0.002 0.08 0.07)"); done
  cat_ "$1" "${parts[@]}" "$(silence 0.5)"
  finish "$1" reverb 50 trim 0 1.2
}
#> audio/sfx/encourage_windchime.mp3
encourage_windchime() {
  mix "$1" "$(p synth 2.4 sine 1568 fade q 0.002 2.4 2.3)" "$(p synth 2.4 sine 1865 fade q 0.002 2.4 2.0 delay 0.3)" \
    "$(p synth 2.4 sine 2349 fade q 0.002 2.4 1.8 delay 0.55)" "$(p synth 2.4 sine 1397 fade q 0.002 2.4 1.6 delay 0.85)" \
    "$(p synth 2.4 sine 2794 fade q 0.002 2.4 1.3 delay 1.1)"
  finish "$1" trim 0 2.8
}

# ---- drill --------------------------------------------------------------------------------------------------
#> audio/sfx/drill_bassdrum.mp3
drill_bassdrum() {
  local hit; hit="$(p synth 0.4 sine 150-45 fade q 0.001 0.4 0.38 pad 0 0.15)"
  cat_ "$1" "$hit" "$hit" "$hit"
  finish "$1" overdrive 6 lowpass 400
}
#> audio/sfx/drill_bugle.ogg
drill_bugle() {
  cat_ "$1" "$(p synth 0.18 sawtooth 392 pad 0 0.04)" "$(p synth 0.18 sawtooth 523 pad 0 0.04)" \
    "$(p synth 0.18 sawtooth 659 pad 0 0.04)" "$(p synth 0.5 sawtooth 784 pad 0 0.05)" "$(p synth 0.18 sawtooth 659 pad 0 0.04)" \
    "$(p synth 0.7 sawtooth 523 tremolo 5 10)"
  finish "$1" lowpass 2400 bandpass 1000 0.6q overdrive 3 reverb 25 fade 0.01 2.3 0.2
}
#> audio/sfx/drill_gong.mp3
drill_gong() {
  mix "$1" "$(p synth 2.8 sine 98 fade q 0.003 2.8 2.7)" "$(p synth 2.8 sine 147.5 fade q 0.003 2.8 2.5)" \
    "$(p synth 2.8 sine 233 fade q 0.003 2.8 2.2 tremolo 3 30)" "$(p synth 2.8 sine 311 fade q 0.003 2.8 1.8)" \
    "$(p synth 2.8 sine 419 fade q 0.003 2.8 1.5 tremolo 5 40)" "$(p synth 0.2 brownnoise fade q 0.001 0.2 0.19)"
  finish "$1" reverb 40 trim 0 2.9
}
#> audio/sfx/drill_helicopter.mp3
drill_helicopter() {
  mix "$1" "$(p synth 2.5 brownnoise tremolo 13 100 lowpass 700)" "$(p synth 2.5 sine 55 tremolo 13 100)"
  finish "$1" fade 0.4 2.5 0.5
}
#> audio/sfx/drill_klaxon.ogg
drill_klaxon() {
  local honk; honk="$(p synth 0.55 sawtooth 220-480 synth 0.55 square mix 225-490 pad 0 0.12)"
  cat_ "$1" "$honk" "$honk"
  finish "$1" overdrive 15 bandpass 800 0.7q fade 0.01 1.34 0.05
}
#> audio/sfx/drill_marching.mp3
drill_marching() {
  local step hit parts=(); step="$(p synth 0.09 brownnoise lowpass 500 fade q 0.002 0.09 0.08 pad 0 0.21)"
  hit=$(tmp)
  mix "$hit" "$step" "$(p synth 0.09 whitenoise bandpass 2500 1q fade q 0.001 0.09 0.05)"
  for _ in 1 2 3 4; do parts+=("$hit" "$step"); done
  cat_ "$1" "${parts[@]}"
  finish "$1"
}
#> audio/sfx/drill_siren.mp3
drill_siren() {
  local up down; up="$(p synth 0.6 square 600-1250)"; down="$(p synth 0.6 square 1250-600)"
  cat_ "$1" "$up" "$down" "$up" "$down"
  finish "$1" lowpass 2500 fade 0.02 2.4 0.1
}
#> audio/sfx/drill_snareroll.mp3
drill_snareroll() {
  cat_ "$1" "$(p synth 1.6 whitenoise tremolo 26 100 bandpass 2200 0.5q fade 1.4 1.6 0)" \
    "$(p synth 0.35 whitenoise bandpass 2000 0.5q fade q 0.001 0.35 0.33)"
  finish "$1"
}
#> audio/sfx/drill_startpistol.ogg
drill_startpistol() {
  mix "$1" "$(p synth 0.03 whitenoise pad 0 0.9)" "$(p synth 0.9 brownnoise fade q 0.001 0.9 0.88 gain -10)"
  finish "$1" reverb 70 trim 0 1.0
}
#> audio/sfx/drill_thunder.mp3
drill_thunder() {
  mix "$1" "$(p synth 2.8 brownnoise lowpass 180 tremolo 2 70 fade q 0.05 2.8 2.2)" \
    "$(p synth 0.4 whitenoise lowpass 3000 fade q 0.001 0.4 0.38)"
  finish "$1" overdrive 5 reverb 50 trim 0 2.9
}
#> audio/sfx/drill_warhorn.mp3
drill_warhorn() {
  mix "$1" "$(p synth 2.2 sawtooth 110 tremolo 4 8)" "$(p synth 2.2 sawtooth 165)" "$(p synth 2.2 sawtooth 111)"
  finish "$1" lowpass 1100 overdrive 6 fade t 0.35 2.2 0.5
}
#> audio/sfx/drill_whistleblast.mp3
drill_whistleblast() {
  local blast; blast="$(p synth 0.45 sine 3150 tremolo 32 50 fade 0.01 0.45 0.03 pad 0 0.12)"
  cat_ "$1" "$blast" "$blast" "$(p synth 0.9 sine 3150 tremolo 32 50 fade 0.01 0.9 0.05)"
  finish "$1"
}

# ---- ticks: each file is a whole number of beats, so a loop of it keeps the beat ------------------------------
#> audio/tick/clocktick.mp3
clocktick() {
  cat_ "$1" "$(p synth 0.012 whitenoise highpass 2500 fade q 0.001 0.012 0.01 pad 0 0.488)" \
    "$(p synth 0.012 whitenoise bandpass 1800 1q fade q 0.001 0.012 0.01 pad 0 0.488)"
  finish "$1" trim 0 1.0
}
#> audio/tick/metronome.ogg
metronome() {
  local beat; beat="$(p synth 0.03 sine 1200 fade q 0.001 0.03 0.028 pad 0 0.47)"
  cat_ "$1" "$(p synth 0.03 sine 1800 fade q 0.001 0.03 0.028 pad 0 0.47)" "$beat" "$beat" "$beat"
  finish "$1" trim 0 2.0
}
#> audio/tick/beep.mp3
beep() {
  cat_ "$1" "$(p synth 0.09 sine 880 fade h 0.02 0.09 0.05 gain -6 pad 0 0.91)"
  finish "$1" trim 0 1.0
}

# ---- alarms -------------------------------------------------------------------------------------------------
#> audio/alarm/bell.mp3
bell() {
  local strike last; strike=$(tmp); last=$(tmp)
  mix "$strike" "$(p synth 1.0 sine 880 fade q 0.002 1.0 0.98)" "$(p synth 1.0 sine 2217 fade q 0.002 1.0 0.6)" \
    "$(p synth 1.0 sine 1760 fade q 0.002 1.0 0.8)"
  mix "$last" "$(p synth 1.2 sine 880 fade q 0.002 1.2 1.18)" "$(p synth 1.2 sine 1760 fade q 0.002 1.2 0.9)"
  cat_ "$1" "$strike" "$strike" "$last"
  finish "$1"
}
#> audio/alarm/chime.mp3
chime() {
  mix "$1" "$(p synth 3.0 sine 1046.5 fade q 0.002 3.0 2.9)" "$(p synth 3.0 sine 1318.5 fade q 0.002 3.0 2.5 delay 0.35)" \
    "$(p synth 3.0 sine 1568 fade q 0.002 3.0 2.1 delay 0.7)" "$(p synth 3.0 sine 2093 fade q 0.002 3.0 1.7 delay 1.05)"
  finish "$1" trim 0 3.2
}
#> audio/alarm/horn.mp3
horn() {
  local blast; blast="$(p synth 0.6 sawtooth 311 synth 0.6 sawtooth mix 392 fade 0.02 0.6 0.05 pad 0 0.2)"
  cat_ "$1" "$blast" "$blast" "$(p synth 0.9 sawtooth 311 synth 0.9 sawtooth mix 392 fade 0.02 0.9 0.1)"
  finish "$1" overdrive 10 lowpass 2400
}
