# Runs qmllint over QML files and fails on any warning (unqualified access, unknown properties,
# unresolved types, type mismatches, ...), printing each as <file>:<line>:<column>: <message>.
#   cmake -DQMLLINT=<qmllint> -DIMPORT_DIR=<dir> -DRESOURCES=<qrc;...> -DFILES=<qml;...>
#         [-DEXPECT_WARNING=<file name>:<line>] -P qmllint.cmake
# With EXPECT_WARNING it checks the opposite: qmllint must fail and name that place.
set(resource_args)
foreach(qrc IN LISTS RESOURCES)
    list(APPEND resource_args --resource ${qrc})
endforeach()
execute_process(
    COMMAND ${QMLLINT} -I ${IMPORT_DIR} ${resource_args} ${FILES}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
list(LENGTH FILES file_count)

if(DEFINED EXPECT_WARNING)
    if(result EQUAL 0)
        message(FATAL_ERROR "qmllint passed a file that should fail:\n${output}")
    endif()
    string(FIND "${output}" "/${EXPECT_WARNING}:" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "qmllint failed, but not at ${EXPECT_WARNING}:\n${output}")
    endif()
    message(STATUS "qmllint fails the wrong file as it should:\n${output}")
    return()
endif()

if(NOT result EQUAL 0)
    # Printed as qmllint wrote it (an error message would be re-wrapped).
    message(NOTICE "${output}")
    message(FATAL_ERROR "qmllint found the problems above (file:line:column: message [category])")
endif()
message(STATUS "qmllint: ${file_count} QML files clean")
