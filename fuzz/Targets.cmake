# SPDX-License-Identifier: Apache-2.0
# The fuzz targets, named once for both of their builds: fuzz/CMakeLists.txt
# makes each a libFuzzer executable (clang), tests/fuzz/CMakeLists.txt makes
# each a test executable that replays the target's kept inputs (any compiler).
# The caller defines zr_fuzz_target(NAME SOURCES file... LIBRARIES target...
# [INCLUDES folder...]) before including this file; SOURCES are relative to
# fuzz/.
zr_fuzz_target(fuzz_number_formatting
    SOURCES NumberFormattingFuzzer.cpp
    LIBRARIES ZRSharedClasses)
# It checks lint findings as the parallel tests do.
zr_fuzz_target(fuzz_parallel_blocks
    SOURCES ParallelBlocksFuzzer.cpp
    LIBRARIES ZRSharedClasses
    INCLUDES ${PROJECT_SOURCE_DIR}/tests/parallel)
zr_fuzz_target(fuzz_recipe_tree
    SOURCES RecipeTreeFuzzer.cpp
    LIBRARIES ZRSharedClasses)
zr_fuzz_target(fuzz_row_fixes
    SOURCES RowFixesFuzzer.cpp
    LIBRARIES ZRSharedClasses)
# It checks texts with the JSON library's strict UTF-8 check.
find_package(nlohmann_json CONFIG REQUIRED)
zr_fuzz_target(fuzz_batchml_reader
    SOURCES BatchmlReaderFuzzer.cpp
    LIBRARIES ZRSharedClasses nlohmann_json::nlohmann_json)
# Random documents through the PLCopen reader, the import and the writer.
zr_fuzz_target(fuzz_plcopen_reader
    SOURCES PlcopenReaderFuzzer.cpp
    LIBRARIES ZRSharedClasses nlohmann_json::nlohmann_json)
zr_fuzz_target(fuzz_import_lines
    SOURCES ImportLinesFuzzer.cpp
    LIBRARIES zrshared_commands)
zr_fuzz_target(fuzz_ask_lines
    SOURCES AskLinesFuzzer.cpp
    LIBRARIES zrshared_commands)
# The CSV reader is internal to the DAO stand-in: its source is compiled in.
zr_fuzz_target(fuzz_materials_csv
    SOURCES MaterialsCsvFuzzer.cpp ${PROJECT_SOURCE_DIR}/platform/dao/CsvReader.cpp
    LIBRARIES ZRPlatform)
# Hostile rows through the diagram writer.
zr_fuzz_target(fuzz_chart_diagram
    SOURCES ChartDiagramFuzzer.cpp
    LIBRARIES ZRSharedClasses)
# Hostile rows through the report page, with a stand-in for Graphviz.
zr_fuzz_target(fuzz_report_page
    SOURCES ReportPageFuzzer.cpp
    LIBRARIES zrshared_commands)
# Two row sequences through diff's unified diff and the chart's parallel sets.
zr_fuzz_target(fuzz_row_diff
    SOURCES RowDiffFuzzer.cpp
    LIBRARIES zrshared_commands)
# Hostile rows written as BatchML and imported back.
zr_fuzz_target(fuzz_batchml_round_trip
    SOURCES BatchmlRoundTripFuzzer.cpp
    LIBRARIES ZRSharedClasses)
# Arbitrary bytes opened as a model store and as a materials database.
zr_fuzz_target(fuzz_store_open
    SOURCES StoreOpenFuzzer.cpp
    LIBRARIES ZRSharedClasses)
# Arbitrary bytes as a model dump, loaded and dumped again.
zr_fuzz_target(fuzz_dump_load
    SOURCES DumpLoadFuzzer.cpp
    LIBRARIES ZRDataIO)
