# QuaZip carries its own copy of minizip under minizip's public names (with other signatures),
# and libxlsxwriter calls the system's minizip by those names: in one process the dynamic linker
# binds both to whichever library it loads first, and the other one crashes or writes broken
# archives. So ZIP reading (QuaZip: the updater, the test's unpacker) and workbook writing
# (libxlsxwriter: the report engine) live in different programs; this check refuses a program of
# the build that needs both.
#   cmake -DPROGRAMS="a|b|c" -P CheckZipLibraries.cmake
string(REPLACE "|" ";" programs "${PROGRAMS}")
set(offenders "")
foreach(program IN LISTS programs)
    if(NOT EXISTS "${program}")
        continue()
    endif()
    execute_process(COMMAND readelf -d "${program}" OUTPUT_VARIABLE dynamic
        RESULT_VARIABLE failed ERROR_QUIET)
    if(failed)
        message(FATAL_ERROR "readelf failed on ${program}")
    endif()
    if(dynamic MATCHES "libquazip" AND dynamic MATCHES "libxlsxwriter")
        list(APPEND offenders "${program}")
    endif()
endforeach()
if(offenders)
    message(FATAL_ERROR "Programs linking both QuaZip and libxlsxwriter: ${offenders}")
endif()
list(LENGTH programs count)
message(STATUS "${count} programs checked")
