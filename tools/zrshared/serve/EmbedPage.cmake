# SPDX-License-Identifier: Apache-2.0
# Writes a C++ source that holds the workbench page's files as byte arrays,
# each under its file name, so that the server needs no files of its own.
#   cmake -DPAGE_DIR=... -DOUTPUT=... -P EmbedPage.cmake

file(GLOB page_files RELATIVE "${PAGE_DIR}" "${PAGE_DIR}/*")
list(SORT page_files)
set(arrays "")
set(entries "")
set(index 0)
foreach(name ${page_files})
    if(IS_DIRECTORY "${PAGE_DIR}/${name}")
        continue()
    endif()
    file(READ "${PAGE_DIR}/${name}" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
    string(REGEX REPLACE "(([^,]*,){16})" "\\1\n    " bytes "${bytes}")
    string(APPEND arrays "const char kFile${index}[] = {\n    ${bytes}'\\0'};\n")
    string(APPEND entries "        {\"${name}\", {kFile${index}, sizeof kFile${index} - 1}},\n")
    math(EXPR index "${index} + 1")
endforeach()

file(WRITE "${OUTPUT}.tmp" "// Generated from tools/zrshared/serve/page by EmbedPage.cmake; do not edit.
#include \"serve/PageFiles.h\"

namespace zrtool {

namespace {
${arrays}}  // namespace

const std::map<std::string, std::string_view>& pageFiles() {
    static const std::map<std::string, std::string_view> files = {
${entries}    };
    return files;
}

}  // namespace zrtool
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
