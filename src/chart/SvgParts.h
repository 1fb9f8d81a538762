// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "chart/ChartLayout.h"

// The pieces of SVG that the library's pictures are written with: text made
// fit for XML, the document's head, rectangles, text and tooltips. Each is
// appended to the picture being written, so that a picture of any size is
// written into one string without a temporary string a piece
// (bench/chart-svg.sh); the functions that return a piece are for the
// pictures of a few parts. Not exported; shared by the chart's picture and
// the rules' picture.
namespace zrchart {

// The characters a box's line holds, in the font of svgHead; longer text is
// cut.
constexpr size_t kBoxTextCharacters = 22;

// Appends the text as labels show it (control bytes as spaces, bytes that
// are not UTF-8 as "?", see shownText), escaped for XML character data and
// attribute values; a character that XML does not take shows as "?".
void appendXml(std::string& out, const std::string& text);
std::string xmlText(const std::string& text);

// The text shown, cut after `characters` characters with an ellipsis.
std::string cutText(const std::string& text, size_t characters);

// The number in decimal.
void appendNumber(std::string& out, long value);
std::string svgNumber(long value);

// The opening of an SVG document of this extent, with `margin` of room on
// every side, its `id` (none when empty), its title and the `defs` given
// (written as they are).
void appendSvgHead(std::string& out, long width, long height, long margin, const std::string& id,
                   const std::string& title, const std::string& defs);
std::string svgHead(long width, long height, long margin, const std::string& id,
                    const std::string& title, const std::string& defs);

// A <rect> of the rectangle, with further attributes.
void appendRect(std::string& out, const LayoutRect& rect, const std::string& attributes);
std::string svgRect(const LayoutRect& rect, const std::string& attributes);

// A <text> at (x, y), anchored "start", "middle" or "end".
void appendText(std::string& out, long x, long y, const char* anchor, const std::string& shown,
                const std::string& attributes = "");
std::string svgText(long x, long y, const std::string& anchor, const std::string& shown,
                    const std::string& attributes = "");

// A tooltip, as an SVG <title>.
void appendTitle(std::string& out, const std::string& tooltip);
std::string svgTitle(const std::string& tooltip);

}  // namespace zrchart
