# Run after a test binary is linked (lapizor_test): lists its GoogleTest tests and writes CTEST_FILE,
# which gives ctest one entry per test suite, running the binary with --gtest_filter=<suite>.*.
#
# One process a suite instead of one a test: most of a GL test's process is the driver's start (the
# software renderer and its compiler are loaded and relocated for every process), which took several
# times the tests' own work when every test had a process of its own. A suite is still small enough
# for ctest to spread the suites over the cores, and a failure names its suite; the output shows the
# test that failed.
#
# A disabled test gets an entry of its own, marked DISABLED, so that ctest reports it as not run
# (the suite's run skips it). A GTEST_SKIP in a suite reports the whole suite as skipped, a failure
# beside it included (ctest's skip expression wins over the exit status): a test that may skip has a
# suite of its own, and scripts/test.sh runs a skipped entry again to show its output.
#
# Inputs (-D): TEST_EXECUTABLE, TEST_WORKING_DIR, CTEST_FILE, DISCOVERY_TIMEOUT (seconds). The
# entries' environment and time limit are read when ctest includes CTEST_FILE, from the variables
# LAPIZOR_SUITE_ENVIRONMENT (a list of VAR=value) and LAPIZOR_SUITE_TIMEOUT (seconds, or empty) that
# the including file sets (lapizor_test writes it), so that no value passes through a command line.

execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${TEST_WORKING_DIR}"
  TIMEOUT ${DISCOVERY_TIMEOUT}
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE listing_status)
if(NOT listing_status EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "Cannot list the tests of ${TEST_EXECUTABLE} (${listing_status}):\n${listing}${listing_errors}")
endif()

# Brackets in a test's printed parameter would split CMake's list items: they are dropped, as the
# names are only counted and, for disabled tests, quoted below.
string(REPLACE "[" "" listing "${listing}")
string(REPLACE "]" "" listing "${listing}")
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(suites)
set(suite)
foreach(line IN LISTS lines)
  # A parameterised test's line ends in "  # GetParam() = ...", a typed suite's in "  # TypeParam = ...".
  string(REGEX REPLACE " +#.*$" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(count_${suite} 0)
    set(disabled_${suite})
  elseif(line MATCHES "^  ([^ ]+)$" AND suite)
    set(name "${CMAKE_MATCH_1}")
    if(name MATCHES "^DISABLED_" OR suite MATCHES "^DISABLED_" OR suite MATCHES "/DISABLED_")
      list(APPEND disabled_${suite} "${name}")
    else()
      math(EXPR count_${suite} "${count_${suite}} + 1")
    endif()
  endif()
endforeach()

set(script "")
foreach(suite IN LISTS suites)
  if(count_${suite} GREATER 0)
    string(APPEND script
      "add_test([==[${suite}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
      " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==] COST ${count_${suite}}"
      " ENVIRONMENT \"\${LAPIZOR_SUITE_ENVIRONMENT}\")\n"
      "if(LAPIZOR_SUITE_TIMEOUT)\n"
      "  set_tests_properties([==[${suite}]==] PROPERTIES TIMEOUT \${LAPIZOR_SUITE_TIMEOUT})\n"
      "endif()\n")
  endif()
  foreach(name IN LISTS disabled_${suite})
    string(APPEND script
      "add_test([==[${suite}.${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.${name}]==])\n"
      "set_tests_properties([==[${suite}.${name}]==] PROPERTIES DISABLED TRUE)\n")
  endforeach()
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
