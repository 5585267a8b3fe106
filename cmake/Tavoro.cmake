# Helpers shared by every folder's CMakeLists.txt.

get_filename_component(TAVORO_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(TAVORO_TEST_DATA ${TAVORO_ROOT}/tests/data)

# Optimisation of the test programs' own sources. They are glue around the product, whose
# libraries keep the build's level; compiling them with less is faster overall.
set(TAVORO_TEST_OPTIMIZE "-O0" CACHE STRING "Optimisation flag of the test sources")

# Test sources are compiled several to a unit: each unit parses the headers of its tests once,
# which cut the test programs' compile time to a third. Names at file scope of a test file are
# therefore shared with its batch: helpers that several files need live in a header of the folder
# or of tests/support.
option(TAVORO_TEST_UNITY "Compile test sources in batches (unity build)" ON)
set(TAVORO_TEST_UNITY_BATCH 8 CACHE STRING "Test sources per unity unit")

# Standard headers and GoogleTest, precompiled once per build tree for every test program; the
# fixtures-folder helper rides along so that tests never carry an absolute path of the checkout.
set(TAVORO_TEST_PCH_HEADERS
  <gtest/gtest.h>
  <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <deque>
  <filesystem> <fstream> <functional> <iterator> <map> <memory> <mutex> <random> <sstream>
  <string> <thread> <vector>
  <support/test_data_dir.h>)

# Every compile runs under two launchers. The layer guard reads the headers the unit really
# included (the compiler's dependency file) and fails the compile when one lies in a layer the
# unit may not use, however the include is spelled. The compiler cache, with the checkout as its
# base folder, and every path compiled into an object relative to the checkout: a second clone on
# the same machine reuses the first one's objects. Called from the top folder before any target.
macro(tavoro_compiler_launchers)
  add_compile_options(-ffile-prefix-map=${TAVORO_ROOT}=.)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  # The system's interpreter where there is one: it runs once per compile, and a version
  # manager's shim in front of it (pyenv's) cost half a second of each.
  find_program(TAVORO_LAUNCHER_PYTHON python3 PATHS /usr/bin /bin NO_DEFAULT_PATH)
  if(NOT TAVORO_LAUNCHER_PYTHON)
    set(TAVORO_LAUNCHER_PYTHON ${Python3_EXECUTABLE})
  endif()
  set(launcher ${TAVORO_LAUNCHER_PYTHON} ${TAVORO_ROOT}/scripts/layer_guard.py ${TAVORO_ROOT})
  find_program(CCACHE_PROGRAM ccache)
  find_program(TAVORO_ENV_PROGRAM env)
  if(CCACHE_PROGRAM AND TAVORO_ENV_PROGRAM)
    # The precompiled test header needs the sloppiness ccache documents for it.
    list(APPEND launcher ${TAVORO_ENV_PROGRAM} CCACHE_BASEDIR=${TAVORO_ROOT}
         CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE_PROGRAM})
  endif()
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
endmacro()

# The project's own code builds free of warnings in every preset: a warning fails the build.
option(TAVORO_WERROR "Treat the project's own warnings as errors" ON)
function(tavoro_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${TAVORO_WERROR}>:-Werror>)
endfunction()

# The product's libraries are compiled several files to a unit too (see tavoro_unity): most of a
# file's compile time is the headers it parses, and the sanitizer trees compile every library
# again. A file whose file-scope names must stay its own (a drive family's command constants of
# the same names as another family's) is named APART and compiled alone.
option(TAVORO_UNITY "Compile the product's libraries in batches (unity build)" ON)

# tavoro_library(NAME <target> [SHARED] [SOURCES ...] [DEPS ...] [APART <source> ...])
# Without SOURCES the library takes every .cpp of the calling folder (not its subfolders),
# so that files can be added without touching the build description. A SHARED library lands
# beside the programs (bin/), which find it there wherever the folder is moved.
function(tavoro_library)
  cmake_parse_arguments(ARG "SHARED" "NAME" "SOURCES;DEPS;APART" ${ARGN})
  # A program with the property TAVORO_PLATFORM_STATIC takes the platform library linked in
  # (tavoro_platform_static) wherever its libraries name the shared one.
  list(TRANSFORM ARG_DEPS REPLACE "^tavoro_platform$"
       "$<IF:$<BOOL:$<TARGET_PROPERTY:TAVORO_PLATFORM_STATIC>>,tavoro_platform_static,tavoro_platform>")
  set(sources ${ARG_SOURCES})
  if(NOT sources)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  endif()
  if(sources)
    if(ARG_SHARED)
      add_library(${ARG_NAME} SHARED ${sources})
      set_target_properties(${ARG_NAME} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    else()
      add_library(${ARG_NAME} STATIC ${sources})
    endif()
    target_include_directories(${ARG_NAME} PUBLIC ${TAVORO_ROOT})
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS})
    tavoro_warnings(${ARG_NAME})
    if(TAVORO_UNITY)
      set_target_properties(${ARG_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
      foreach(source ${ARG_APART})
        set_source_files_properties(${source} TARGET_DIRECTORY ${ARG_NAME} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endforeach()
    endif()
  else()
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE ${TAVORO_ROOT})
    target_link_libraries(${ARG_NAME} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# The window libraries are compiled several files to a unit: each of their files parses the same
# toolkit and framework headers, which was most of its compile time. Names at file scope of such a
# library's files are therefore shared with the files of their batch.
# tavoro_unity(<target> [APART <header> ...]): a source that includes one of the APART headers
# (resource scripts' #define names, which other files use as plain names) is compiled on its own.
function(tavoro_unity target)
  cmake_parse_arguments(ARG "" "" "APART" ${ARGN})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  if(ARG_APART)
    get_target_property(sources ${target} SOURCES)
    foreach(source ${sources})
      file(READ ${source} text)
      foreach(header ${ARG_APART})
        string(FIND "${text}" "#include \"${header}\"" at)
        if(NOT at EQUAL -1)
          set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
      endforeach()
    endforeach()
  endif()
endfunction()

# What every test program and the precompiled header they share are compiled with; the two must
# agree for the header to be usable. -fPIC, not the executables' -fPIE, because Qt requires it of
# the programs that link it. TAVORO_TEST_DATA names the fixtures folder at run time.
function(tavoro_test_compile_options target)
  target_compile_options(${target} PRIVATE ${TAVORO_TEST_OPTIMIZE} -fPIC)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Line tables name a failing test's frames; full debug information of the test sources is a
    # large share of their compile time.
    target_compile_options(${target} PRIVATE -g1)
  endif()
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Test sources need no coverage for the fuzzer; ccache needs PCH files without a timestamp.
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link -Xclang -fno-pch-timestamp)
  endif()
  target_include_directories(${target} PRIVATE ${TAVORO_ROOT}/tests)
  target_compile_definitions(${target} PRIVATE "TAVORO_TEST_DATA=tavoro_test_data_dir()")
  tavoro_warnings(${target})
endfunction()

# The precompiled header of the test programs, built once per build tree by an object library of
# its own and reused by every tavoro_test.
function(tavoro_add_test_pch)
  if(TARGET tavoro_test_pch)
    return()
  endif()
  set(anchor ${CMAKE_BINARY_DIR}/tavoro_test_pch.cpp)
  if(NOT EXISTS ${anchor})
    file(WRITE ${anchor} "// Anchors the precompiled header of the test programs.\n")
  endif()
  add_library(tavoro_test_pch OBJECT ${anchor})
  target_link_libraries(tavoro_test_pch PRIVATE GTest::gtest Threads::Threads)
  tavoro_test_compile_options(tavoro_test_pch)
  target_precompile_headers(tavoro_test_pch PRIVATE ${TAVORO_TEST_PCH_HEADERS})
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
  tavoro_test_compile_options(${ARG_NAME})
  tavoro_add_test_pch()
  target_precompile_headers(${ARG_NAME} REUSE_FROM tavoro_test_pch)
  if(TAVORO_TEST_UNITY)
    set_target_properties(${ARG_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TAVORO_TEST_UNITY_BATCH})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # A test's fixture in an anonymous namespace is fine in a file of its own; GCC warns of it
      # once the file is included into a unity source.
      target_compile_options(${ARG_NAME} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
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
  target_compile_definitions(${ARG_NAME} PRIVATE "TAVORO_TEST_DATA=tavoro_test_data_dir()")
  target_compile_options(${ARG_NAME} PRIVATE -include ${TAVORO_ROOT}/tests/support/test_data_dir.h)
  tavoro_warnings(${ARG_NAME})
endfunction()

# tavoro_fuzzer(NAME <target> SOURCES ... [DEPS ...] CORPUS <dir> [OPTIONS -flag=value ...])
# With TAVORO_FUZZ (the clang asan build) a libFuzzer binary, listed in fuzzers.txt for the fuzz
# runner together with its OPTIONS (libFuzzer flags such as -malloc_limit_mb=512, given on every
# run of the target); in the gcc builds a replay program. Either way the seed corpus runs as a
# test, so every build that runs tests checks every seed.
function(tavoro_fuzzer)
  cmake_parse_arguments(ARG "" "NAME;CORPUS" "SOURCES;DEPS;OPTIONS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS})
  target_include_directories(${ARG_NAME} PRIVATE ${TAVORO_ROOT})
  tavoro_warnings(${ARG_NAME})
  if(TAVORO_FUZZ)
    target_link_options(${ARG_NAME} PRIVATE -fsanitize=fuzzer)
    string(REPLACE ";" " " options "${ARG_OPTIONS}")
    set_property(GLOBAL APPEND PROPERTY TAVORO_FUZZERS "${ARG_NAME}|${ARG_CORPUS}|${options}")
    set(replay ${ARG_NAME} ${ARG_OPTIONS} -runs=0 ${ARG_CORPUS})
  else()
    target_sources(${ARG_NAME} PRIVATE ${TAVORO_ROOT}/fuzz/replay_main.cpp)
    set(replay ${ARG_NAME} ${ARG_CORPUS})
  endif()
  if(TAVORO_BUILD_TESTS)
    add_test(NAME ${ARG_NAME}_seeds COMMAND ${replay})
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
