# Shared build settings for Lapizor's own targets.

set(LAPIZOR_WARNINGS -Wall -Wextra -Werror -Wno-unused-parameter)

function(lapizor_apply_options target)
  target_compile_options(${target} PRIVATE ${LAPIZOR_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  if(LAPIZOR_SANITIZE)
    target_compile_options(${target} PUBLIC -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
  if(LAPIZOR_TSAN)
    target_compile_options(${target} PUBLIC -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=thread)
  endif()
endfunction()

# lapizor_library(<name> [DEPS <targets>...])
# Builds every .cpp of the calling folder into the static library <name>.
function(lapizor_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    lapizor_apply_options(${name})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# lapizor_test_precompiled_header(<target>)
# GoogleTest's header, which every test file includes, is parsed once: lapizor_test_headers
# (tests/CMakeLists.txt), a program of no tests built with the test binaries' options, precompiles
# it and every test binary uses its copy. GCC takes a precompiled header only from a build of the
# same code model, so its owner is a program as they are.
function(lapizor_test_precompiled_header target)
  target_precompile_headers(${target} REUSE_FROM lapizor_test_headers)
endfunction()

# lapizor_test(<name> [DEPS <targets>...] [ENV <VAR=value>...] [TIMEOUT <seconds>])
# Builds every .cpp of the calling folder into one GoogleTest binary. TIMEOUT bounds each of its
# suites' runs.
function(lapizor_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "DEPS;ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  lapizor_apply_options(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} lapizor_test_support GTest::gtest GTest::gtest_main)
  lapizor_test_precompiled_header(${name})
  # ctest runs the binary once for each of its test suites (cmake/LapizorSuiteTests.cmake lists them
  # after every link). The first variable, LAPIZOR_TEST_ENVIRONMENT, names all the others, for the
  # test that checks they arrive.
  set(variables LAPIZOR_FIXTURES=${LAPIZOR_FIXTURES_DIR} LAPIZOR_SOURCE=${PROJECT_SOURCE_DIR}
                LAPIZOR_BINARY=${PROJECT_BINARY_DIR} ${ARG_ENV})
  set(names)
  foreach(variable IN LISTS variables)
    string(REGEX REPLACE "=.*" "" variable_name "${variable}")
    list(APPEND names ${variable_name})
  endforeach()
  list(JOIN names "," names)
  set(environment "LAPIZOR_TEST_ENVIRONMENT=${names}" ${variables})
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  add_custom_command(TARGET ${name} POST_BUILD
    BYPRODUCTS "${tests_file}"
    COMMAND "${CMAKE_COMMAND}" -D "TEST_EXECUTABLE=$<TARGET_FILE:${name}>"
            -D "TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}" -D "CTEST_FILE=${tests_file}"
            -D "DISCOVERY_TIMEOUT=60" -P "${PROJECT_SOURCE_DIR}/cmake/LapizorSuiteTests.cmake"
    VERBATIM)
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  file(WRITE "${include_file}"
    "set(LAPIZOR_SUITE_ENVIRONMENT [==[${environment}]==])\n"
    "set(LAPIZOR_SUITE_TIMEOUT [==[${ARG_TIMEOUT}]==])\n"
    "if(EXISTS [==[${tests_file}]==])\n"
    "  include([==[${tests_file}]==])\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# lapizor_exact_floating_point(<target>)
# Results that tests pin bit for bit (the geometry's previews, the tracer's images) must not
# depend on the compiler's choice of fused multiply-adds: no contraction in these libraries.
function(lapizor_exact_floating_point target)
  if(TARGET ${target})
    get_target_property(_type ${target} TYPE)
    if(NOT _type STREQUAL "INTERFACE_LIBRARY")
      target_compile_options(${target} PRIVATE -ffp-contract=off)
    endif()
  endif()
endfunction()
