// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

// SVG pictures rendered as PNG by librsvg, for diagram --format png on the
// library's own layout.
namespace zrtool {

// The largest PNG picture drawn: cairo's own bound on a side, and a bound on
// the pixels (4 bytes each) so that a long chart does not take gigabytes.
constexpr long kMaxPngSide = 32767;
constexpr long kMaxPngPixels = 64L * 1024 * 1024;

// Replaces the SVG document in `picture` by its PNG rendering, on white, at
// the document's own size in pixels. False, with `picture` untouched and the
// reason in `error`, when librsvg cannot be loaded or cannot read or draw the
// document, or the picture is beyond the bounds above.
bool renderSvgAsPng(std::string& picture, std::string& error);

}  // namespace zrtool
