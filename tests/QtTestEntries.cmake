# The CTest entries of one QtTest executable: an entry per data row or per few rows of one function
# (a function without rows is a row), so that a long test spreads over entries and over the cores,
# and a slow machine never adds up a whole executable's rows against one entry's time limit.
#
# Two halves:
# - After each link, `cmake -DLIST_ROWS=<executable> -DOUTPUT=<file> -P QtTestEntries.cmake`
#   writes the executable's rows (its `-datatags` listing: "<class> <function>[ <tag>]" a line),
#   checked: QtTest runs rows as `<executable> function:tag ...`, and a tag that is not plain ASCII
#   would come back changed (the listing prints it as Latin-1) and then run nothing; `;`, `[` and
#   `]` would break the lists below.
# - CTest includes it with `entry_name`, `entry_command` (the executable, after its launcher),
#   `entry_listing` (that file), `entry_labels`, `entry_environment`, `entry_timeout`,
#   `entry_processors` and `entry_rows` (the most rows an entry runs) set, and it adds the entries,
#   named after their first row and how many more they run (blanks as `_`). Until the executable is
#   built there is one entry, `<name>_NOT_BUILT`.

if(DEFINED LIST_ROWS)
    # The listing calls the _data functions only; it needs no display.
    set(ENV{QT_QPA_PLATFORM} offscreen)
    set(ENV{QORVIEW_TESTING} 1)
    set(ENV{ASAN_OPTIONS} "detect_leaks=0 $ENV{ASAN_OPTIONS}")
    execute_process(COMMAND "${LIST_ROWS}" -datatags
        OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 120)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${LIST_ROWS} -datatags failed (${result}):\n${errors}")
    endif()
    if(listing MATCHES "[][;]")
        message(FATAL_ERROR "${LIST_ROWS}: a row name holds a ';', '[' or ']', which cannot name an entry")
    endif()
    string(REPLACE "\n" ";" lines "${listing}")
    set(rows "")
    foreach(line IN LISTS lines)
        if(line STREQUAL "")
            continue()
        endif()
        if(NOT line MATCHES "^[A-Za-z_][A-Za-z0-9_]* ([A-Za-z_][A-Za-z0-9_]*)( (.*))?$")
            message(FATAL_ERROR "${LIST_ROWS}: cannot read the listing line '${line}'")
        endif()
        set(function "${CMAKE_MATCH_1}")
        set(tag "${CMAKE_MATCH_3}")
        if(tag MATCHES "^__global__")
            message(FATAL_ERROR "${LIST_ROWS}: global data rows (initTestCase_data) are not split into entries")
        endif()
        if(tag MATCHES "[^ -~]|[?]")
            message(FATAL_ERROR "${LIST_ROWS}: the row '${function}:${tag}' needs a plain ASCII name without '?' to run alone")
        endif()
        if(tag STREQUAL "")
            string(APPEND rows "${function}\n")
        else()
            string(APPEND rows "${function}:${tag}\n")
        endif()
    endforeach()
    if(rows STREQUAL "")
        message(FATAL_ERROR "${LIST_ROWS}: the listing named no test function")
    endif()
    file(WRITE "${OUTPUT}" "${rows}")
    return()
endif()

if(NOT EXISTS "${entry_listing}")
    add_test(${entry_name}_NOT_BUILT ${entry_name}_NOT_BUILT)
    return()
endif()
file(STRINGS "${entry_listing}" entry_selectors)
set(entry_group "")
set(entry_group_function "")
macro(qorview_add_entry_group)
    list(LENGTH entry_group entry_group_size)
    if(entry_group_size GREATER 0)
        list(GET entry_group 0 entry_first)
        set(entry "${entry_name}:${entry_first}")
        if(entry_group_size GREATER 1)
            math(EXPR entry_more "${entry_group_size} - 1")
            string(APPEND entry " +${entry_more}")
        endif()
        # CTest keeps its timings of earlier runs (which it starts the longest by) a name and a
        # number a line, split at blanks: a blank in a name would lose them.
        string(REPLACE " " "_" entry "${entry}")
        add_test("${entry}" ${entry_command} ${entry_group})
        set_tests_properties("${entry}" PROPERTIES LABELS "${entry_labels}" ENVIRONMENT "${entry_environment}"
                             TIMEOUT ${entry_timeout} PROCESSORS ${entry_processors})
    endif()
    set(entry_group "")
endmacro()
foreach(entry_selector IN LISTS entry_selectors)
    string(REGEX REPLACE ":.*" "" entry_function "${entry_selector}")
    list(LENGTH entry_group entry_group_size)
    if(NOT entry_function STREQUAL entry_group_function OR entry_group_size EQUAL entry_rows)
        qorview_add_entry_group()
    endif()
    set(entry_group_function "${entry_function}")
    list(APPEND entry_group "${entry_selector}")
endforeach()
qorview_add_entry_group()
