# pestrel_add_test(<name> SOURCES <files...> LIBS <targets...> [DISPLAY] [AUDIO] [TIMEOUT <s>])
#
# One QtTest executable registered with CTest. By default a test runs on Qt's offscreen platform with its own
# empty XDG_DATA_HOME. DISPLAY tests run on the X server that `make test` starts (DISPLAY from the
# environment); AUDIO tests need the PulseAudio null sink it starts. Both are labelled so they can be picked
# or skipped with `ctest -L` / `-LE`.
function(pestrel_add_test name)
  cmake_parse_arguments(T "DISPLAY;AUDIO" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set(env
    "XDG_DATA_HOME=${CMAKE_CURRENT_BINARY_DIR}/${name}.data"
    "QT_MEDIA_BACKEND=ffmpeg"
    "PESTREL_ASSET_DIR=${PESTREL_ASSET_DIR}"
    "ASAN_OPTIONS=detect_leaks=0"
    "UBSAN_OPTIONS=print_stacktrace=1")
  set(labels "")
  if(T_DISPLAY)
    list(APPEND labels display)
  else()
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  if(T_AUDIO)
    list(APPEND labels audio)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT})
  if(labels)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}")
  endif()
  # Tests on the shared X server raise, activate and destroy windows that the others watch, and tests that listen
  # to the null sink's monitor must not hear each other: each kind runs one at a time.
  set(locks "")
  if(T_DISPLAY)
    list(APPEND locks pestrel_display)
  endif()
  if(T_AUDIO)
    list(APPEND locks pestrel_null_sink)
  endif()
  if(locks)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${locks}")
  endif()
endfunction()
