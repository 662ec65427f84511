# pestrel_add_test(<name> SOURCES <files...> LIBS <targets...> [DISPLAY] [AUDIO] [TIMEOUT <s>])
#
# One QtTest executable registered with CTest. By default a test runs on Qt's offscreen platform with its own
# empty XDG_DATA_HOME. DISPLAY tests run on the X server that `make test` starts (DISPLAY from the
# environment); AUDIO tests need the PulseAudio null sink it starts. Both are labelled so they can be picked
# or skipped with `ctest -L` / `-LE`.
#
# Every test links the same Qt modules and drops QtTest's per-folder test-data paths (no test looks test data up
# by them), so all of them see the same Qt macros and share one precompiled header (tests/test_pch.h), built once
# by pestrel_test_pch.
set(PESTREL_TEST_QT Qt6::Test Qt6::Widgets Qt6::Network Qt6::Concurrent)
set(PESTREL_TEST_FLAGS -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)

function(pestrel_add_test_pch)
  add_library(pestrel_test_pch OBJECT ${PROJECT_SOURCE_DIR}/tests/test_pch.cpp)
  target_link_libraries(pestrel_test_pch PRIVATE ${PESTREL_TEST_QT})
  target_precompile_headers(pestrel_test_pch PRIVATE ${PROJECT_SOURCE_DIR}/tests/test_pch.h)
  target_compile_options(pestrel_test_pch PRIVATE ${PESTREL_TEST_FLAGS})
endfunction()

function(pestrel_add_test name)
  cmake_parse_arguments(T "DISPLAY;AUDIO" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${PESTREL_TEST_QT} ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_precompile_headers(${name} REUSE_FROM pestrel_test_pch)
  target_compile_options(${name} PRIVATE ${PESTREL_TEST_FLAGS})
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

# pestrel_add_root_rows(<test> <suite>=<row> ...)
#
# Runs <test> once more against each newer Debian's desktop: `<test>_<row>` (for example
# tst_kwin_window_system_kwin-6.7) with PESTREL_DESKTOP_ROOT=<suite>, whose compositor then runs inside that suite's
# root (tests/support/debian-root, made once per machine). A root that cannot be made (no way to the package
# archive) makes the row Skipped, listed in ctest's summary. The rows need root rights to mount into the root, and
# run alone like the compositor tests they repeat; the sanitizer tree leaves them out.
function(pestrel_add_root_rows test)
  get_test_property(${test} ENVIRONMENT env)
  get_test_property(${test} LABELS labels)
  get_test_property(${test} TIMEOUT timeout)
  foreach(pair IN LISTS ARGN)
    string(REPLACE "=" ";" parts "${pair}")
    list(GET parts 0 suite)
    list(GET parts 1 row)
    add_test(NAME ${test}_${row} COMMAND ${test})
    # The first row of a suite may make its root: minutes of download, once a week.
    math(EXPR row_timeout "${timeout} + 1200")
    set_tests_properties(${test}_${row} PROPERTIES
      ENVIRONMENT "${env};PESTREL_DESKTOP_ROOT=${suite}"
      LABELS "${labels};debian-root;nosan"
      TIMEOUT ${row_timeout}
      RUN_SERIAL TRUE
      SKIP_REGULAR_EXPRESSION "debian-root: cannot make")
  endforeach()
endfunction()
