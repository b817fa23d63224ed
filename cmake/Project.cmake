# Build settings shared by every library, program and test of the tree.

include(GoogleTest)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Debug CACHE STRING "" FORCE)
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# __FILE__ carries the path below the tree's root ("Include/Cpp/FileUtils/File.cpp"),
# which is what exception records and call-trace lines show.
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)

if(GLOSSDESK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(GLOSSDESK_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The report of a crash follows the chain of frame pointers for its return
# addresses, the one way along the stack that is safe in a signal handler;
# the sanitizers' builds above keep them already.
if(NOT GLOSSDESK_SANITIZE AND NOT GLOSSDESK_FUZZ)
  add_compile_options(-fno-omit-frame-pointer)
endif()

# The sanitizers' and libFuzzer's reports name functions, files and lines,
# which line tables alone give; the test command's builds keep no more, as
# the rest only adds to what they write and link. Comes after the
# configuration's -g, so it wins.
if(GLOSSDESK_LINE_TABLES_ONLY)
  add_compile_options($<IF:$<CXX_COMPILER_ID:Clang>,-gline-tables-only,-g1>)
endif()

# lld links the many test programs in about half the time the default linker
# takes; where it is missing, the default one does.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld GLOSSDESK_HAVE_LLD)
if(GLOSSDESK_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# The standard headers that nearly every source reads, some 65,000 lines in
# C++20 (most of a source's compile time): a library of several sources
# parses them once, as a precompiled header of its own. Only computing
# headers: what reaches the system (files, threads, streams) is included
# where it is used, so that its uses stay where the includes say.
set(GLOSSDESK_COMMON_HEADERS <algorithm> <cstdint> <cstring> <functional> <map> <memory>
                             <optional> <set> <string> <string_view> <utility> <vector>)

# glossdesk_library(<name> [QT] [LIVES_TO_THE_END] SOURCES ... [DEPENDS ...]
#                   [PRECOMPILE ...])
# One static library per folder of the layout, its sources listed. A library
# that needs Qt says so (QT); it is built only where the GUI is. PRECOMPILE
# adds headers of its own to the precompiled ones (the class library's Qt).
# LIVES_TO_THE_END: a fatal road runs the library's code on its own thread
# at any moment of the process's end, the static destructors and the
# libraries' own clean-up included, so none of its static objects may be
# destroyed at exit; clang refuses one that would be.
function(glossdesk_library name)
  cmake_parse_arguments(ARG "QT;LIVES_TO_THE_END" "" "SOURCES;DEPENDS;PRECOMPILE" ${ARGN})
  if(ARG_QT AND NOT GLOSSDESK_GUI)
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES GLOSSDESK_LIVES_TO_THE_END "${ARG_LIVES_TO_THE_END}")
  if(ARG_LIVES_TO_THE_END)
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:Clang>:-Wexit-time-destructors>)
  endif()
  if(ARG_DEPENDS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  endif()
  # Below four sources the header's own build costs what it saves.
  list(LENGTH ARG_SOURCES count)
  if(count GREATER_EQUAL 4)
    target_precompile_headers(${name} PRIVATE ${GLOSSDESK_COMMON_HEADERS} ${ARG_PRECOMPILE})
  endif()
endfunction()

# glossdesk_test(<name> SOURCES ... DEPENDS ... [GUI] [NO_FATAL_STANDIN]
#                 [BUILD_TYPE])
# A GoogleTest program whose every case is a CTest test of its own, named
# <name>.<Suite>.<Case>. The libraries' fatal hooks are replaced by the
# recording stand-in of tests/support unless the test links a program's real
# hooks itself (NO_FATAL_STANDIN). GUI tests run on Qt's offscreen platform
# and are built only where the GUI is.
# BUILD_TYPE (label "build-type"): what the cases find changes with the
# build type (the real crash handler, which the sanitized build leaves to
# the sanitizers; NDEBUG; the build's own objects); the Release build runs
# these again. A program with the real hooks (NO_FATAL_STANDIN) has it.
function(glossdesk_test name)
  cmake_parse_arguments(ARG "GUI;NO_FATAL_STANDIN;BUILD_TYPE" "" "SOURCES;DEPENDS" ${ARGN})
  if(ARG_GUI AND NOT GLOSSDESK_GUI)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set(build_type_test FALSE)
  if(ARG_BUILD_TYPE OR ARG_NO_FATAL_STANDIN)
    set(build_type_test TRUE)
  endif()
  set_target_properties(${name} PROPERTIES GLOSSDESK_BUILD_TYPE_TEST ${build_type_test})
  set_property(GLOBAL APPEND PROPERTY GLOSSDESK_TEST_PROGRAMS ${name})
  # A build of the tests of the build type only (GLOSSDESK_BUILD_TYPE_TESTS_ONLY)
  # leaves the others defined, so that what the folders add to them still
  # applies, but builds, lists and checks none of them.
  if(GLOSSDESK_BUILD_TYPE_TESTS_ONLY AND NOT build_type_test)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON EXPORT_COMPILE_COMMANDS OFF)
  endif()
  set(libs ${ARG_DEPENDS} GTest::gtest GTest::gmock test_watch)
  if(NOT ARG_NO_FATAL_STANDIN)
    list(APPEND libs test_support)
  endif()
  target_link_libraries(${name} PRIVATE ${libs} GTest::gtest_main)
  # Qt asks position-independent code of those that use it; every test is
  # built so, as the precompiled headers it reuses are.
  target_compile_options(${name} PRIVATE -fPIC)
  if(ARG_GUI)
    # The headers it reuses hold Qt's.
    target_link_libraries(${name} PRIVATE Qt6::Widgets)
    target_precompile_headers(${name} REUSE_FROM test_pch_gui)
  else()
    target_precompile_headers(${name} REUSE_FROM test_pch)
  endif()

  # Each case has ten minutes. The stall watch (tests/support/StallWatch.cpp)
  # is told the same, so that it tells where a case stands while CTest's
  # timeout still lets it, and never ends one that the timeout lets finish.
  set(timeout 600)
  set(env "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
          "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
          "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
          "GLOSSDESK_TEST_TIMEOUT_SECONDS=${timeout}")
  if(ARG_GUI)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  if(GLOSSDESK_BUILD_TYPE_TESTS_ONLY AND NOT build_type_test)
    return()
  endif()
  gtest_discover_tests(${name} TEST_PREFIX "${name}." TEST_LIST ${name}_cases NO_PRETTY_VALUES
                       DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT ${timeout})
  # The environment and the labels are set on the listed cases by a script of
  # its own, run after the list is read: a list of variables does not pass
  # through the discovery's own properties.
  set(labels)
  if(build_type_test)
    list(APPEND labels build-type)
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${script} "if(${name}_cases)\n"
                       "  set_tests_properties(\${${name}_cases} PROPERTIES ENVIRONMENT [==[${env}]==]\n"
                       "                       LABELS \"${labels}\")\n"
                       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# glossdesk_fatal_program(<target>)
# A program that the tests start to take its fatal roads with the real
# hooks (the crash handler among them, which the sanitized build leaves to
# the sanitizers). A test that depends on it (add_dependencies) must be
# BUILD_TYPE: glossdesk_check_test_labels refuses one that is not.
function(glossdesk_fatal_program target)
  set_target_properties(${target} PROPERTIES GLOSSDESK_TAKES_FATAL_ROADS TRUE)
endfunction()

# Run once every folder is read: a test that starts a program of
# glossdesk_fatal_program and is not of the build type stops the
# configuration, as the Release build would leave it out.
function(glossdesk_check_test_labels)
  get_property(tests GLOBAL PROPERTY GLOSSDESK_TEST_PROGRAMS)
  foreach(test IN LISTS tests)
    get_target_property(build_type_test ${test} GLOSSDESK_BUILD_TYPE_TEST)
    get_target_property(started ${test} MANUALLY_ADDED_DEPENDENCIES)
    if(build_type_test OR NOT started)
      continue()
    endif()
    foreach(program IN LISTS started)
      if(TARGET ${program})
        get_target_property(takes ${program} GLOSSDESK_TAKES_FATAL_ROADS)
        if(takes)
          message(FATAL_ERROR "${test} starts ${program}, which takes fatal roads with the real "
                              "hooks: it must be BUILD_TYPE, so that the Release build runs it too")
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()

# glossdesk_check_lives_to_the_end(<library>...)
# Every library of the tree that the libraries given link, they included,
# must be LIVES_TO_THE_END: a fatal road runs them (the report, the failure
# hooks) while the process ends. Run once every folder is read.
function(glossdesk_check_lives_to_the_end)
  set(pending ${ARGN})
  set(seen)
  while(pending)
    list(POP_FRONT pending library)
    if(NOT TARGET ${library})
      continue()
    endif()
    get_target_property(aliased ${library} ALIASED_TARGET)
    if(aliased)
      set(library ${aliased})
    endif()
    if(library IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${library})
    get_target_property(marked ${library} GLOSSDESK_LIVES_TO_THE_END)
    # Libraries from outside the tree (expat, Qt) have no such mark.
    if(marked STREQUAL "marked-NOTFOUND")
      continue()
    endif()
    if(NOT marked)
      message(FATAL_ERROR "${library} is linked by a fatal road's libraries: it must be "
                          "LIVES_TO_THE_END, so that none of its static objects is destroyed at exit")
    endif()
    get_target_property(linked ${library} LINK_LIBRARIES)
    if(linked)
      list(APPEND pending ${linked})
    endif()
  endwhile()
endfunction()
