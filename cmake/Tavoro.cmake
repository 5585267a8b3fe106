# Helpers shared by every folder's CMakeLists.txt.

set(TAVORO_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
set(TAVORO_TEST_DATA ${TAVORO_ROOT}/tests/data)

function(tavoro_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# tavoro_library(NAME <target> [SOURCES ...] [DEPS ...])
# Without SOURCES the library takes every .cpp of the calling folder (not its subfolders),
# so that files can be added without touching the build description.
function(tavoro_library)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  set(sources ${ARG_SOURCES})
  if(NOT sources)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  endif()
  if(sources)
    add_library(${ARG_NAME} STATIC ${sources})
    target_include_directories(${ARG_NAME} PUBLIC ${TAVORO_ROOT})
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS})
    tavoro_warnings(${ARG_NAME})
  else()
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE ${TAVORO_ROOT})
    target_link_libraries(${ARG_NAME} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# tavoro_test(NAME <exe> [SOURCES ...] [DEPS ...] [LABELS ...])
# Without SOURCES the suite takes every test_*.cpp of the calling folder. One executable is
# one ctest entry; it finds its fixtures through TAVORO_TEST_DATA.
function(tavoro_test)
  cmake_parse_arguments(ARG "" "NAME;TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  set(sources ${ARG_SOURCES})
  if(NOT sources)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${ARG_NAME} ${sources})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(${ARG_NAME} PRIVATE ${TAVORO_ROOT})
  target_compile_definitions(${ARG_NAME} PRIVATE TAVORO_TEST_DATA="${TAVORO_TEST_DATA}")
  tavoro_warnings(${ARG_NAME})
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
  set(timeout 600)
  if(ARG_TIMEOUT)
    set(timeout ${ARG_TIMEOUT})
  endif()
  set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT ${timeout}
    ENVIRONMENT "TAVORO_TEST_DATA=${TAVORO_TEST_DATA};QT_QPA_PLATFORM=offscreen;TAVORO_AUDIO=null")
  if(ARG_LABELS)
    set_tests_properties(${ARG_NAME} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# tavoro_bench(NAME <exe> SOURCES ... [DEPS ...]): a Google Benchmark program, built, never run by the tests.
function(tavoro_bench)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} benchmark::benchmark Threads::Threads)
  target_include_directories(${ARG_NAME} PRIVATE ${TAVORO_ROOT})
  target_compile_definitions(${ARG_NAME} PRIVATE TAVORO_TEST_DATA="${TAVORO_TEST_DATA}")
  tavoro_warnings(${ARG_NAME})
endfunction()

# tavoro_fuzzer(NAME <target> SOURCES ... [DEPS ...] CORPUS <dir>)
# In the fuzz preset a libFuzzer binary; in every other build a replay program that runs the
# seed corpus through the same entry point, registered as a test so that the sanitizer builds
# check every seed.
function(tavoro_fuzzer)
  cmake_parse_arguments(ARG "" "NAME;CORPUS" "SOURCES;DEPS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS})
  target_include_directories(${ARG_NAME} PRIVATE ${TAVORO_ROOT})
  tavoro_warnings(${ARG_NAME})
  if(TAVORO_FUZZ)
    target_link_options(${ARG_NAME} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY TAVORO_FUZZERS "${ARG_NAME}|${ARG_CORPUS}")
  else()
    target_sources(${ARG_NAME} PRIVATE ${TAVORO_ROOT}/fuzz/replay_main.cpp)
    if(TAVORO_BUILD_TESTS)
      add_test(NAME ${ARG_NAME}_seeds COMMAND ${ARG_NAME} ${ARG_CORPUS})
    endif()
  endif()
endfunction()

# Adds every direct subfolder that has a CMakeLists.txt.
function(tavoro_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# tavoro_offer_window_messages(<program>): the program offers its window messages to the shared
# libraries it loads (platform/program_window_messages.h); Dravik talks to the caller's windows
# through them. Every program that loads Dravik calls this.
function(tavoro_offer_window_messages target)
  target_link_options(${target} PRIVATE -Wl,--undefined=TavoroProgramWindowMessages
                      -Wl,--export-dynamic-symbol=TavoroProgramWindowMessages)
endfunction()
