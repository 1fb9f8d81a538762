# SPDX-License-Identifier: Apache-2.0
# Writes the manual page zrshared(1) from the tool's own help texts: help2man
# reads `zrshared --help` and `--version`, and a section of commands holds
# `zrshared help CMD` of every command, nested ones included, after the
# hand-written sections of zrshared.h2m.
#
#   cmake -DTOOL=<zrshared> -DHELP2MAN=<help2man> -DSECTIONS=<zrshared.h2m>
#         -DOUTPUT=<zrshared.1> -DSCRATCH=<sections file to write>
#         [-DSOURCE_DIR=<source tree>] -P ManPage.cmake

function(run_tool out_var)
    execute_process(COMMAND ${TOOL} ${ARGN}
        OUTPUT_VARIABLE text RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "zrshared ${ARGN} failed with ${status}")
    endif()
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# The commands that a help text lists under "Subcommands:".
function(listed_commands help out_var)
    string(REGEX REPLACE ".*\nSubcommands:\n" "" listing "${help}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(names)
    foreach(line IN LISTS lines)
        if(line MATCHES "^  ([a-z][a-z-]*)( |$)")
            list(APPEND names ${CMAKE_MATCH_1})
        endif()
    endforeach()
    set(${out_var} ${names} PARENT_SCOPE)
endfunction()

# Text as roff: backslashes kept, no line read as a request.
function(as_roff text out_var)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

set(commands_section "[COMMANDS]\nEach command's own help, as \\fBzrshared help\\fR \\fICMD\\fR shows it.\n")
run_tool(top --help)
listed_commands("${top}" commands)
set(pending ${commands})
while(pending)
    list(POP_FRONT pending command)
    string(REPLACE " " ";" words "${command}")
    run_tool(help help ${words})
    as_roff("${help}" help_roff)
    string(APPEND commands_section ".SS \"zrshared ${command}\"\n.nf\n${help_roff}.fi\n")
    if(help MATCHES "\nSubcommands:\n")
        listed_commands("${help}" nested)
        foreach(sub IN LISTS nested)
            list(APPEND pending "${command} ${sub}")
        endforeach()
    endif()
endwhile()

# The page is stamped with SOURCE_DATE_EPOCH's month, which help2man takes,
# so that a build is reproducible; without it, with the month of the source
# tree's last commit where there is one.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND DEFINED SOURCE_DIR)
    find_program(GIT git)
    if(GIT)
        execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} log -1 --format=%ct
            OUTPUT_VARIABLE committed OUTPUT_STRIP_TRAILING_WHITESPACE
            RESULT_VARIABLE git_status ERROR_QUIET)
        if(git_status EQUAL 0 AND committed MATCHES "^[0-9]+$")
            set(ENV{SOURCE_DATE_EPOCH} ${committed})
        endif()
    endif()
endif()

file(READ ${SECTIONS} sections)
set(include ${SCRATCH})
file(WRITE ${include} "${sections}\n${commands_section}")
execute_process(
    COMMAND ${HELP2MAN} --no-info --no-discard-stderr
            "--name=questions to the shared-classes library about a model"
            --section=1 --include=${include} --output=${OUTPUT} ${TOOL}
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "help2man failed with ${status}")
endif()
