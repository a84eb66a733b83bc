# Shared interface targets every Nocteva target links: warnings and sanitizers.
# The warnings reach our own code only: Qt, GoogleTest and Google Benchmark
# come in as system headers.
add_library(nocteva_warnings INTERFACE)
target_compile_options(nocteva_warnings INTERFACE
  -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-qual
  $<$<CXX_COMPILER_ID:GNU>:-Wduplicated-cond -Wlogical-op>)
if(NOCTEVA_WARNINGS_AS_ERRORS)
  target_compile_options(nocteva_warnings INTERFACE -Werror)
endif()

add_library(nocteva_sanitizers INTERFACE)
if(NOCTEVA_SANITIZE OR NOCTEVA_FUZZ)
  target_compile_options(nocteva_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(nocteva_sanitizers INTERFACE -fsanitize=address,undefined)
endif()
if(NOCTEVA_FUZZ)
  # Every library carries libFuzzer's coverage counters; only the fuzz
  # targets link the fuzzer itself (fuzz/).
  target_compile_options(nocteva_sanitizers INTERFACE -fsanitize=fuzzer-no-link)
endif()

add_library(nocteva_options INTERFACE)
target_link_libraries(nocteva_options INTERFACE nocteva_warnings nocteva_sanitizers)

# nocteva_library(NAME SOURCES... [DEPENDS libs...])
function(nocteva_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE nocteva_options)
endfunction()

# nocteva_split_debug_info(TARGET): the program carries no debug information
# in any build type (a program template is copied into every screensaver or
# setup program built from it); it goes to TARGET.debug beside the program,
# where gdb finds it through the debug link.
function(nocteva_split_debug_info target)
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "objcopy is needed to split the debug information off ${target}")
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_OBJCOPY}" --only-keep-debug "$<TARGET_FILE:${target}>" "$<TARGET_FILE:${target}>.debug"
    COMMAND "${CMAKE_OBJCOPY}" --strip-debug "--add-gnu-debuglink=$<TARGET_FILE:${target}>.debug"
            "$<TARGET_FILE:${target}>"
    VERBATIM)
endfunction()

# Turns a file into a C++ source defining `const char NAME[]` and `NAME_size`.
function(nocteva_embed_file input symbol output)
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DSYMBOL=${symbol} -DOUTPUT=${output}
            -P "${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake"
    DEPENDS "${input}" "${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake"
    VERBATIM)
endfunction()

# nocteva_test(NAME SOURCES... DEPENDS libs... [QT_WIDGETS] [TIMEOUT SECONDS])
# The time-out (default 120 s) only guards against a hang: give heavy tests
# room for a loaded machine.
function(nocteva_test name)
  cmake_parse_arguments(ARG "QT_WIDGETS" "TIMEOUT" "SOURCES;DEPENDS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  # A test that defines its own main (to make a QApplication) keeps it: the
  # linker takes gtest_main's only when nothing else defines main.
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest_main GTest::gmock nocteva_options)
  target_compile_definitions(${name} PRIVATE
    NOCTEVA_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  set(env "QT_QPA_PLATFORM=offscreen")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${ARG_TIMEOUT})
endfunction()
