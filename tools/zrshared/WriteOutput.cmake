# SPDX-License-Identifier: Apache-2.0
# Runs the tool with the arguments ARGS (a list) and writes its standard
# output to OUTPUT; fails when the tool fails.
#
#   cmake -DTOOL=<zrshared> "-DARGS=completion;bash" -DOUTPUT=<file> -P WriteOutput.cmake
execute_process(COMMAND ${TOOL} ${ARGS} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(REMOVE ${OUTPUT})
    message(FATAL_ERROR "zrshared ${ARGS} failed with ${status}")
endif()
