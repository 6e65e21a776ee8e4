# Checks that `make run` builds the program alone: reads the build command
# `make -n run` would run and asks Ninja what that command compiles. Fails
# when any source of tests/, bench/ or fuzz/ is among them.
#   cmake -DSOURCE_DIR=... -DBUILD_DIR=... -P CheckProgramBuild.cmake
find_program(MAKE_PROGRAM NAMES make gmake REQUIRED)
find_program(NINJA_PROGRAM NAMES ninja ninja-build REQUIRED)

execute_process(COMMAND ${MAKE_PROGRAM} -n -C ${SOURCE_DIR} run BUILD=${BUILD_DIR}
                OUTPUT_VARIABLE plan RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "make -n run failed:\n${plan}")
endif()
string(REGEX MATCH "cmake --build [^\n]*" build_line "${plan}")
if(NOT build_line)
    message(FATAL_ERROR "make run builds nothing with cmake --build:\n${plan}")
endif()
set(targets)
string(REGEX MATCHALL "--target +[^ \n]+" target_args "${build_line}")
foreach(arg IN LISTS target_args)
    string(REGEX REPLACE "--target +" "" target "${arg}")
    list(APPEND targets ${target})
endforeach()
if(NOT targets)
    message(FATAL_ERROR "make run builds every target: ${build_line}")
endif()

execute_process(COMMAND ${NINJA_PROGRAM} -C ${BUILD_DIR} -t commands ${targets}
                OUTPUT_VARIABLE commands RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "ninja -t commands ${targets} failed")
endif()
string(REGEX MATCHALL "[^ \n]*/(tests|bench|fuzz)/[^ \n]*\\.cpp" extra "${commands}")
list(REMOVE_DUPLICATES extra)
list(LENGTH extra count)
if(count GREATER 0)
    list(JOIN extra "\n  " shown)
    message(FATAL_ERROR "make run also compiles ${count} test or benchmark sources:\n  ${shown}")
endif()
string(REGEX MATCHALL "/src/[^ \n]*\\.cpp" program_sources "${commands}")
list(LENGTH program_sources program_count)
if(program_count EQUAL 0)
    message(FATAL_ERROR "make run compiles no source of the program")
endif()
message(STATUS "make run builds ${targets}: no test source")
