# Writes the manual pages of the command-line programs from their own --help texts, so that the
# pages never drift from what the programs print.
# -DVELIMO=<velimo> -DDATAFILE=<datafile> -DOUT=<folder> -DVERSION=<x.y.z.w>

function(roff_text text out)
    # Backslashes first, then anything roff would read as a request at a line's start.
    string(REPLACE "\\" "\\e" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(help_of program out)
    execute_process(COMMAND ${program} ${ARGN} --help
        OUTPUT_VARIABLE text RESULT_VARIABLE status
        ENCODING UTF-8)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${program} ${ARGN} --help failed: ${status}")
    endif()
    roff_text("${text}" text)
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY "${OUT}")

# velimo: the overview, then every command's page of help under its own heading.
help_of("${VELIMO}" overview)
execute_process(COMMAND "${VELIMO}" --help OUTPUT_VARIABLE listing ENCODING UTF-8)
string(REGEX MATCH "\n\n[^\n]*:\n(  [a-z]+ [^\n]*\n)+" block "${listing}")
string(REGEX MATCHALL "\n  [a-z]+ " names "${block}")
set(page ".TH VELIMO 1 \"\" \"Velimo ${VERSION}\" \"Velimo\"\n.SH JMÉNO\nvelimo \\- dávkové práce stravovacího systému bez oken\n.SH POPIS\n.nf\n${overview}.fi\n.SH PŘÍKAZY\n")
foreach(name IN LISTS names)
    string(STRIP "${name}" name)
    help_of("${VELIMO}" command_help ${name})
    string(APPEND page ".SS ${name}\n.nf\n${command_help}.fi\n")
endforeach()
string(APPEND page ".SH SOUBORY\nSoubory místa (Set.ini, LocalSet.dat, MainSet.dat, Log/, LOGS/, Zalohy/) jsou ve složce --seat, jinak ve složce programu, smí-li do ní uživatel zapisovat a nejde-li o instalovaný program, jinak v \\fI$XDG_DATA_HOME/velimo\\fR (obvykle \\fI~/.local/share/velimo\\fR).\n.SH VIZ TÉŽ\n.BR Obrisk (1),\n.BR velimo\\-datafile (1)\n")
file(WRITE "${OUT}/velimo.1" "${page}")

help_of("${DATAFILE}" datafile_help)
file(WRITE "${OUT}/velimo-datafile.1"
    ".TH VELIMO-DATAFILE 1 \"\" \"Velimo ${VERSION}\" \"Velimo\"\n.SH NAME\nvelimo\\-datafile \\- reads and writes the Velimo settings files\n.SH DESCRIPTION\nInstalled as velimo\\-datafile; the help calls it datafile.\n.PP\n.nf\n${datafile_help}.fi\n.SH SEE ALSO\n.BR velimo (1)\n")
