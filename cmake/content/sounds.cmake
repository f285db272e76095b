# Sound content: the effect pack kvdata02.dat from assets/sounds/*.sfx and the four music tracks
# kvdata03..06 (.m scrambled WAVE, .mx scrambled Ogg Vorbis) from assets/music/*.kvs, plus the
# header with the tracks' loop points.
#
# Effects: kvsfx.py (sox) -> content/sounds/NAME.wav -> kvpack -> kvdata02.dat
# Music:   kvmusicrender.py (kvscore.py -> MIDI -> fluidsynth -> splice) -> content/music/*.wav
#          -> oggenc -> content/music/*.ogg; both -> kvmusic scramble -> kvdata0N.m / .mx
# Everything is rebuilt only when its recipe, score or script changes, and every step gives the
# same bytes for the same sources.

find_package(Python3 COMPONENTS Interpreter)
find_program(KV_SOX sox)
find_program(KV_FLUIDSYNTH fluidsynth)
find_program(KV_OGGENC oggenc)
set(KV_SOUNDFONT /usr/share/sounds/sf2/FluidR3_GM.sf2 CACHE FILEPATH
    "General MIDI sound font the music is rendered with")

set(KV_CONTENT_TOOLS ${CMAKE_SOURCE_DIR}/tools/content)
set(KV_SOUND_OUT ${CMAKE_BINARY_DIR}/content/sounds)
set(KV_MUSIC_OUT ${CMAKE_BINARY_DIR}/content/music)

# The tracks in musicTracks order: score file and music file number.
set(KV_MUSIC_SCORES crimea red_baron synergy segmentation)
set(KV_MUSIC_FILES kvdata03 kvdata04 kvdata05 kvdata06)

set(KV_MUSIC_SCORE_PATHS)
foreach(score ${KV_MUSIC_SCORES})
  list(APPEND KV_MUSIC_SCORE_PATHS ${CMAKE_SOURCE_DIR}/assets/music/${score}.kvs)
endforeach()

# Loop points: cheap to work out from the scores alone, so they are made at configure time and
# the sound code can include them without waiting for any render.
if(Python3_Interpreter_FOUND)
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${KV_CONTENT_TOOLS}/kvscore.py header
            ${CMAKE_BINARY_DIR}/generated/music_loop_points.h ${KV_MUSIC_SCORE_PATHS}
    RESULT_VARIABLE kv_score_result)
  if(NOT kv_score_result EQUAL 0)
    message(FATAL_ERROR "kvscore.py could not read the music scores")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${KV_MUSIC_SCORE_PATHS} ${KV_CONTENT_TOOLS}/kvscore.py)
endif()

if(NOT Python3_Interpreter_FOUND OR NOT KV_SOX)
  message(WARNING "python3 or sox missing: the sound effects are not built")
else()
  # Entry order of the pack: the effect table's order.
  set(KV_EFFECTS
      WAV_CHARGESHOT_CHARGE1 WAV_CHARGESHOT_CHARGE2 WAV_CHARGESHOT_COUNTER
      WAV_CHARGESHOT_COUNTERHIT WAV_CHARGESHOT_SHOT WAV_DAMAGE WAV_ENEMYSHOT1 WAV_ENEMYSHOT2
      WAV_ENEMYSHOT3 WAV_ENEMY_KNOCKDOWN WAV_KAIWA_NEXT WAV_MENU_CANCEL WAV_MENU_DECIDE
      WAV_MENU_SELECT WAV_NORMALSHOT WAV_NORMALSHOT_COUNTER WAV_NORMALSHOT_COUNTERHIT
      WAV_POINTCOUNT WAV_SHOT_HIT WAV_CHARGE_LEVELCHANGE WAV_RA)
  set(kv_effect_wavs)
  set(kv_pack_args)
  foreach(name ${KV_EFFECTS})
    set(recipe ${CMAKE_SOURCE_DIR}/assets/sounds/${name}.sfx)
    set(wav ${KV_SOUND_OUT}/${name}.wav)
    add_custom_command(
      OUTPUT ${wav}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${KV_SOUND_OUT}
      COMMAND ${Python3_EXECUTABLE} ${KV_CONTENT_TOOLS}/kvsfx.py ${recipe} ${wav}
      DEPENDS ${recipe} ${KV_CONTENT_TOOLS}/kvsfx.py ${KV_CONTENT_TOOLS}/wavio.py
      COMMENT "Effect ${name}"
      VERBATIM)
    list(APPEND kv_effect_wavs ${wav})
    list(APPEND kv_pack_args ${name}=${wav})
  endforeach()
  add_custom_target(sound_effects ALL DEPENDS ${kv_effect_wavs})

  if(TARGET kvpack)
    add_custom_command(
      OUTPUT ${CMAKE_BINARY_DIR}/kvdata02.dat
      COMMAND $<TARGET_FILE:kvpack> create ${CMAKE_BINARY_DIR}/kvdata02.dat ${kv_pack_args}
      DEPENDS ${kv_effect_wavs} kvpack
      COMMENT "Sound pack kvdata02.dat"
      VERBATIM)
    add_custom_target(sound_pack ALL DEPENDS ${CMAKE_BINARY_DIR}/kvdata02.dat)
  endif()
endif()

if(NOT Python3_Interpreter_FOUND OR NOT KV_SOX OR NOT KV_FLUIDSYNTH OR NOT KV_OGGENC
   OR NOT EXISTS ${KV_SOUNDFONT})
  message(WARNING "python3, sox, fluidsynth, oggenc or the sound font missing: "
                  "the music is not built")
else()
  set(kv_music_outputs)
  foreach(score file IN ZIP_LISTS KV_MUSIC_SCORES KV_MUSIC_FILES)
    set(src ${CMAKE_SOURCE_DIR}/assets/music/${score}.kvs)
    set(wav ${KV_MUSIC_OUT}/${score}.wav)
    set(ogg ${KV_MUSIC_OUT}/${score}.ogg)
    set(facts ${KV_MUSIC_OUT}/${score}.json)
    add_custom_command(
      OUTPUT ${wav} ${facts}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${KV_MUSIC_OUT}
      COMMAND ${Python3_EXECUTABLE} ${KV_CONTENT_TOOLS}/kvmusicrender.py ${src} ${KV_SOUNDFONT}
              ${wav} ${facts}
      DEPENDS ${src} ${KV_CONTENT_TOOLS}/kvmusicrender.py ${KV_CONTENT_TOOLS}/kvscore.py
              ${KV_CONTENT_TOOLS}/kvmusicsplice.py ${KV_CONTENT_TOOLS}/wavio.py
      COMMENT "Music ${score}"
      VERBATIM)
    # Fixed quality and a fixed stream serial number, so the stream is the same bytes each time.
    add_custom_command(
      OUTPUT ${ogg}
      COMMAND ${KV_OGGENC} -Q -q 6 --serial 1 -o ${ogg} ${wav}
      DEPENDS ${wav}
      COMMENT "Ogg Vorbis ${score}"
      VERBATIM)
    list(APPEND kv_music_outputs ${wav} ${ogg})
    if(TARGET kvmusic)
      add_custom_command(
        OUTPUT ${CMAKE_BINARY_DIR}/${file}.m ${CMAKE_BINARY_DIR}/${file}.mx
        COMMAND $<TARGET_FILE:kvmusic> scramble ${wav} ${CMAKE_BINARY_DIR}/${file}.m
        COMMAND $<TARGET_FILE:kvmusic> scramble ${ogg} ${CMAKE_BINARY_DIR}/${file}.mx
        DEPENDS ${wav} ${ogg} kvmusic
        COMMENT "Music files ${file}.m and ${file}.mx"
        VERBATIM)
      list(APPEND kv_music_outputs ${CMAKE_BINARY_DIR}/${file}.m ${CMAKE_BINARY_DIR}/${file}.mx)
    endif()
  endforeach()
  add_custom_target(music ALL DEPENDS ${kv_music_outputs})
endif()
