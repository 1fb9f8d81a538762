# SPDX-License-Identifier: Apache-2.0
# Compile options shared by every target of the project.

# Warnings: clean under -Wall -Wextra -Wshadow -Wconversion with both g++ and
# clang.
function(zr_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion)
    if(ZR_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# Address and undefined-behaviour sanitizers, applied to every target when
# ZR_SANITIZE is on. Any report aborts the process, so a test that trips a
# sanitizer fails.
if(ZR_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# ZR_COVERAGE instruments every target for gcov; the test script measures the
# lines and branches its tests reach with gcovr (scripts/coverage.sh).
if(ZR_COVERAGE)
    add_compile_options(--coverage)
    add_link_options(--coverage)
endif()

# A shared library of this project: hidden default visibility, so that only
# what is marked for export leaves it.
function(zr_shared_library target)
    add_library(${target} SHARED ${ARGN})
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR})
    zr_set_warnings(${target})
endfunction()

# The fuzz build instruments every target for coverage, so that the fuzzers
# see into the libraries, and runs them all under the sanitizers.
if(ZR_BUILD_FUZZERS)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
