# Registers a gtest executable's tests with ctest one suite a test (named
# target.Suite, run as --gtest_filter=Suite.*), where gtest_discover_tests
# makes one a case.
# Most cases take milliseconds, and under the sanitizers each process costs
# more than that to start and to leak-check at its exit: grouped, every case
# still runs, and a failure still names its case in the output.
#
# In CMakeLists.txt: aseviewer_gtest_suites(TARGET [SPLIT suite...] [PROPERTIES ...]).
# The suites named after SPLIT keep a test per case (long cases, better run
# side by side). At build time, run with -P, this file writes the ctest
# script from the executable's --gtest_list_tests.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(SET CMP0057 NEW)  # IN_LIST
  execute_process(COMMAND "${EXE}" --gtest_list_tests
    OUTPUT_VARIABLE listing RESULT_VARIABLE status WORKING_DIRECTORY "${WORKDIR}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${status}):\n${listing}")
  endif()
  string(REPLACE "," ";" SPLIT "${SPLIT}")
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" listing "${listing}")
  set(script "")
  set(suite "")
  foreach(line IN LISTS listing)
    if(line MATCHES "^([^ #]+)\\.( |$)")
      set(suite "${CMAKE_MATCH_1}")
      if(NOT suite IN_LIST SPLIT)
        # Named after the executable too: two of them have a KeyTable suite.
        set(name "${TARGET}.${suite}")
        string(APPEND script "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
          "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==] ${PROPS})\n")
      endif()
    elseif(suite IN_LIST SPLIT AND line MATCHES "^  ([^ #]+)")
      set(name "${suite}.${CMAKE_MATCH_1}")
      string(APPEND script "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${name}]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==] ${PROPS})\n")
    endif()
  endforeach()
  file(WRITE "${OUT}" "${script}")
  return()
endif()

set(ASEVIEWER_GTEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
function(aseviewer_gtest_suites target)
  cmake_parse_arguments(G "" "" "SPLIT;PROPERTIES" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  # Properties as the ctest script's set_tests_properties takes them.
  string(REPLACE ";" "," split "${G_SPLIT}")
  set(props "")
  foreach(p IN LISTS G_PROPERTIES)
    string(APPEND props " [==[${p}]==]")
  endforeach()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DTARGET=${target} -DEXE=$<TARGET_FILE:${target}> -DOUT=${out}
      -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR} -DSPLIT=${split} "-DPROPS=${props}"
      -P ${ASEVIEWER_GTEST_SUITES_SCRIPT}
    BYPRODUCTS ${out} VERBATIM)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${out})
endfunction()
