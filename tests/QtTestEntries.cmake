# Writes the CTest entries of one QtTest executable, an entry per data row or per few rows of one
# function (a function without rows is a row), so that a long test spreads over entries and over
# the cores, and a slow machine never adds up a whole executable's rows against one entry's time
# limit. Runs after the executable is linked:
#   cmake -DEXECUTABLE=<path> [-DLAUNCHER=<script>] -DNAME=<test> -DOUTPUT=<file> -DPROPERTIES=<file>
#         -P QtTestEntries.cmake
# LAUNCHER, when given, runs each entry's command (tests/own-display.sh).
# PROPERTIES names a file, written at configure time, that sets what every entry of the test shares:
# `entry_labels`, `entry_environment`, `entry_timeout`, `entry_processors`, and `entry_rows`, the
# most rows an entry runs.
#
# QtTest runs rows as `<executable> function:tag ...`. The listing (`-datatags`) prints
# "<class> <function>[ <tag>]" a line; a tag that is not plain ASCII would come back changed (the
# listing prints it as Latin-1) and then run nothing, so such a tag stops the build.
foreach(var EXECUTABLE NAME OUTPUT PROPERTIES)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "QtTestEntries.cmake: ${var} is not set")
    endif()
endforeach()

# The listing calls the _data functions only; it needs no display.
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{QORVIEW_TESTING} 1)
set(ENV{ASAN_OPTIONS} "detect_leaks=0 $ENV{ASAN_OPTIONS}")
execute_process(COMMAND "${EXECUTABLE}" -datatags
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NAME} -datatags failed (${result}):\n${errors}")
endif()

if(listing MATCHES ";")
    message(FATAL_ERROR "${NAME}: a row name holds a ';', which cannot name an entry")
endif()
# (Brackets and semicolons would also break the lists below.)
string(REPLACE "\n" ";" lines "${listing}")
set(command "\"${EXECUTABLE}\"")
if(LAUNCHER)
    set(command "\"${LAUNCHER}\" ${command}")
endif()
set(script "# Written by QtTestEntries.cmake from `${NAME} -datatags`; do not edit.\n")

# One entry: up to `entry_rows` rows of one function (the properties file sets it), named after its
# first row and how many more it runs.
set(group_function "")
set(group_selectors "")
set(group_size 0)
set(count 0)
include("${PROPERTIES}")
macro(write_group)
    if(group_size GREATER 0)
        list(GET group_selectors 0 first)
        set(entry "${NAME}:${first}")
        if(group_size GREATER 1)
            math(EXPR more "${group_size} - 1")
            string(APPEND entry " +${more}")
        endif()
        set(arguments "")
        foreach(selector IN LISTS group_selectors)
            string(APPEND arguments " [=[${selector}]=]")
        endforeach()
        string(APPEND script "add_test([=[${entry}]=] ${command}${arguments})\n")
        string(APPEND script "set_tests_properties([=[${entry}]=] PROPERTIES LABELS \"\${entry_labels}\" "
                             "ENVIRONMENT \"\${entry_environment}\" TIMEOUT \${entry_timeout} "
                             "PROCESSORS \${entry_processors})\n")
        math(EXPR count "${count} + 1")
    endif()
    set(group_selectors "")
    set(group_size 0)
endmacro()

foreach(line IN LISTS lines)
    if(line STREQUAL "")
        continue()
    endif()
    if(NOT line MATCHES "^[A-Za-z_][A-Za-z0-9_]* ([A-Za-z_][A-Za-z0-9_]*)( (.*))?$")
        message(FATAL_ERROR "${NAME}: cannot read the listing line '${line}'")
    endif()
    set(function "${CMAKE_MATCH_1}")
    set(tag "${CMAKE_MATCH_3}")
    if(tag MATCHES "^__global__")
        message(FATAL_ERROR "${NAME}: global data rows (initTestCase_data) are not split into entries")
    endif()
    if(tag MATCHES "[^ -~]|[][?]")
        message(FATAL_ERROR "${NAME}: the row '${function}:${tag}' needs a plain ASCII name without '?', '[' or ']' to run alone")
    endif()
    if(tag STREQUAL "")
        set(selector "${function}")
    else()
        set(selector "${function}:${tag}")
    endif()
    if(NOT function STREQUAL group_function OR group_size EQUAL entry_rows)
        write_group()
    endif()
    set(group_function "${function}")
    list(APPEND group_selectors "${selector}")
    math(EXPR group_size "${group_size} + 1")
endforeach()
write_group()
if(count EQUAL 0)
    message(FATAL_ERROR "${NAME}: the listing named no test function")
endif()
file(WRITE "${OUTPUT}" "include(\"${PROPERTIES}\")\n${script}")
