# SPDX-License-Identifier: Apache-2.0
# Writes a C++ source that holds the sample SQL files as byte arrays, so that
# no text in them can end a string literal early.
#   cmake -DMODEL_SQL=... -DMATERIALS_SQL=... -DOUTPUT=... -P EmbedSamples.cmake
# A sample file that does not exist yet is embedded as the empty text.

function(zr_bytes_of path out)
    if(EXISTS "${path}")
        file(READ "${path}" hex HEX)
    else()
        set(hex "")
    endif()
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
    string(REGEX REPLACE "(([^,]*,){16})" "\\1\n    " bytes "${bytes}")
    set(${out} "${bytes}" PARENT_SCOPE)
endfunction()

zr_bytes_of("${MODEL_SQL}" model_bytes)
zr_bytes_of("${MATERIALS_SQL}" materials_bytes)

file(WRITE "${OUTPUT}.tmp" "// Generated from the sample SQL files by EmbedSamples.cmake; do not edit.
#include \"EmbeddedSamples.h\"

namespace zrtool {

namespace {
const char kSampleModel[] = {
    ${model_bytes}'\\0'};
const char kSampleMaterials[] = {
    ${materials_bytes}'\\0'};
}  // namespace

std::string_view sampleModelSql() { return {kSampleModel, sizeof kSampleModel - 1}; }
std::string_view sampleMaterialsSql() { return {kSampleMaterials, sizeof kSampleMaterials - 1}; }

}  // namespace zrtool
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
