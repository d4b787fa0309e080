#pragma once
// The annotated page: the working bitmap with each measurement drawn in its kind's colour and
// labelled, and the scale written in the bottom-left corner, as a one-page PDF measured in points
// with the bitmap's width and height (so landscape exactly when the bitmap is at least as wide as tall).
#include <cairo.h>

#include <string>

#include "app/core/records.hpp"

namespace merovak::plans {

// French label of a measurement kind: "Longueur", "Aire", "Comptage", "Hauteur", "Volume".
std::string libelleMesure(TypeMesure kind);

// Draws on `bitmap` in place, then answers the PDF bytes. Raises `Erreur` when Cairo fails.
std::string exporterPageAnnotee(cairo_surface_t* bitmap, const PagePlan& page);

// "{file_name}-page-{n}.pdf", "plan" standing for an empty file name; `n` counts from 1.
std::string nomPageAnnotee(const std::string& fileName, int n);

}  // namespace merovak::plans
