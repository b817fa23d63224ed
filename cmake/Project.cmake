# Build settings shared by every library, program and test of the tree.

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

# glossdesk_library(<name> SOURCES ... [DEPENDS ...] [PUBLIC_LIBS ...])
# One static library per folder of the layout.
function(glossdesk_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(ARG_DEPENDS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  endif()
endfunction()

# glossdesk_test(<name> SOURCES ... DEPENDS ... [GUI])
# A GoogleTest program registered with CTest. The libraries' fatal hooks are
# replaced by the recording stand-in of tests/support unless the test links a
# program's real hooks itself (NO_FATAL_STANDIN).
function(glossdesk_test name)
  cmake_parse_arguments(ARG "GUI;NO_FATAL_STANDIN" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set(libs ${ARG_DEPENDS} GTest::gtest GTest::gmock)
  if(NOT ARG_NO_FATAL_STANDIN)
    list(APPEND libs test_support)
  endif()
  target_link_libraries(${name} PRIVATE ${libs} GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set(env "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
          "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
          "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  if(ARG_GUI)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
endfunction()
