// SPDX-License-Identifier: Apache-2.0
// PNG pictures of SVG documents, drawn by librsvg on a cairo image surface.
#include "PngPicture.h"

#include <cairo.h>
#include <dlfcn.h>
#include <librsvg/rsvg.h>

#include <cmath>

namespace zrtool {

namespace {

// librsvg, and the cairo and GLib calls it is used with, loaded at the first
// PNG picture. Linked into the tool, librsvg's 48 libraries added about 6 ms
// to the start of every command (bench/README.md, "PNG pictures of the own
// layout"); Graphviz loads its own renderers the same way.
struct Rsvg {
    decltype(&rsvg_handle_new_from_data) readDocument = nullptr;
    decltype(&rsvg_handle_get_intrinsic_size_in_pixels) sizeInPixels = nullptr;
    decltype(&rsvg_handle_render_document) renderDocument = nullptr;
    decltype(&g_object_unref) release = nullptr;
    decltype(&g_error_free) freeError = nullptr;
    decltype(&cairo_image_surface_create) createSurface = nullptr;
    decltype(&cairo_surface_status) surfaceStatus = nullptr;
    decltype(&cairo_surface_write_to_png_stream) writePng = nullptr;
    decltype(&cairo_surface_destroy) destroySurface = nullptr;
    decltype(&cairo_create) createCairo = nullptr;
    decltype(&cairo_set_source_rgb) setColour = nullptr;
    decltype(&cairo_paint) paint = nullptr;
    decltype(&cairo_destroy) destroyCairo = nullptr;
    decltype(&cairo_status_to_string) statusText = nullptr;
    // Why librsvg could not be loaded; empty once it is.
    std::string failure;
};

template <typename Function>
void bindCall(void* library, const char* name, Function& call, std::string& failure) {
    // POSIX gives functions through dlsym's object pointer.
    call = reinterpret_cast<Function>(dlsym(library, name));
    if (call == nullptr && failure.empty()) {
        failure = std::string("librsvg has no ") + name;
    }
}

Rsvg loadRsvg() {
    Rsvg rsvg;
    void* const library = dlopen(ZR_RSVG_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        rsvg.failure = std::string("cannot load librsvg: ") + (reason != nullptr ? reason : "");
        return rsvg;
    }
    // Found in librsvg or the libraries it loaded (cairo, GLib); the library
    // stays loaded until the process ends.
    bindCall(library, "rsvg_handle_new_from_data", rsvg.readDocument, rsvg.failure);
    bindCall(library, "rsvg_handle_get_intrinsic_size_in_pixels", rsvg.sizeInPixels, rsvg.failure);
    bindCall(library, "rsvg_handle_render_document", rsvg.renderDocument, rsvg.failure);
    bindCall(library, "g_object_unref", rsvg.release, rsvg.failure);
    bindCall(library, "g_error_free", rsvg.freeError, rsvg.failure);
    bindCall(library, "cairo_image_surface_create", rsvg.createSurface, rsvg.failure);
    bindCall(library, "cairo_surface_status", rsvg.surfaceStatus, rsvg.failure);
    bindCall(library, "cairo_surface_write_to_png_stream", rsvg.writePng, rsvg.failure);
    bindCall(library, "cairo_surface_destroy", rsvg.destroySurface, rsvg.failure);
    bindCall(library, "cairo_create", rsvg.createCairo, rsvg.failure);
    bindCall(library, "cairo_set_source_rgb", rsvg.setColour, rsvg.failure);
    bindCall(library, "cairo_paint", rsvg.paint, rsvg.failure);
    bindCall(library, "cairo_destroy", rsvg.destroyCairo, rsvg.failure);
    bindCall(library, "cairo_status_to_string", rsvg.statusText, rsvg.failure);
    return rsvg;
}

const Rsvg& rsvgCalls() {
    static const Rsvg rsvg = loadRsvg();
    return rsvg;
}

// GLib's message of a failure, freed.
std::string takeMessage(const Rsvg& rsvg, GError* failure) {
    if (failure == nullptr) {
        return "no reason given";
    }
    std::string message = failure->message != nullptr ? failure->message : "";
    rsvg.freeError(failure);
    return message;
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Why a picture of this size is not drawn; empty when it is.
std::string beyondPngBounds(long width, long height) {
    if (width <= kMaxPngSide && height <= kMaxPngSide && width * height <= kMaxPngPixels) {
        return "";
    }
    return "its picture is " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels; PNG pictures are drawn up to " + std::to_string(kMaxPngSide) +
           " pixels a side and " + std::to_string(kMaxPngPixels) + " pixels";
}

// The document drawn on white onto a surface of its size, written as PNG.
bool drawDocument(const Rsvg& rsvg, RsvgHandle* document, std::string& png, std::string& error) {
    gdouble width = 0;
    gdouble height = 0;
    rsvg.sizeInPixels(document, &width, &height);
    const long pixelsWide = std::lround(std::ceil(width));
    const long pixelsHigh = std::lround(std::ceil(height));
    error = beyondPngBounds(pixelsWide, pixelsHigh);
    if (!error.empty()) {
        return false;
    }
    cairo_surface_t* const surface = rsvg.createSurface(
        CAIRO_FORMAT_ARGB32, static_cast<int>(pixelsWide), static_cast<int>(pixelsHigh));
    cairo_t* const cairo = rsvg.createCairo(surface);
    rsvg.setColour(cairo, 1, 1, 1);
    rsvg.paint(cairo);
    const RsvgRectangle viewport{0, 0, width, height};
    GError* failure = nullptr;
    const bool drawn = rsvg.renderDocument(document, cairo, &viewport, &failure) != FALSE;
    rsvg.destroyCairo(cairo);
    cairo_status_t status = rsvg.surfaceStatus(surface);
    if (drawn && status == CAIRO_STATUS_SUCCESS) {
        status = rsvg.writePng(surface, appendBytes, &png);
    }
    rsvg.destroySurface(surface);
    if (!drawn) {
        error = "librsvg cannot draw the picture: " + takeMessage(rsvg, failure);
    } else if (status != CAIRO_STATUS_SUCCESS) {
        error = std::string("cairo cannot draw the picture: ") + rsvg.statusText(status);
    }
    return drawn && status == CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool renderSvgAsPng(std::string& picture, std::string& error) {
    const Rsvg& rsvg = rsvgCalls();
    if (!rsvg.failure.empty()) {
        error = rsvg.failure;
        return false;
    }
    GError* failure = nullptr;
    RsvgHandle* const document = rsvg.readDocument(reinterpret_cast<const guint8*>(picture.data()),
                                                   picture.size(), &failure);
    if (document == nullptr) {
        error = "librsvg cannot read the picture: " + takeMessage(rsvg, failure);
        return false;
    }
    std::string png;
    const bool drawn = drawDocument(rsvg, document, png, error);
    rsvg.release(document);
    if (drawn) {
        picture = std::move(png);
    }
    return drawn;
}

}  // namespace zrtool
