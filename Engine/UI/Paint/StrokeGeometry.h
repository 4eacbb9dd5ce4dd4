#pragma once

#include "Engine/UI/Paint/CoverageMask.h"
#include "Engine/UI/Paint/Painter.h"

#include <vector>

namespace Engine::UI {

// The shapes of rounded boxes and their borders as coverage masks, in device pixels. Masks are built
// once per shape and size, so their arcs are generous.

// Radii no larger than half the shorter side of a w x h box, none negative.
CornerRadii ClampedRadii(const CornerRadii& radii, float w, float h);
// Arc segments for a mask of a corner of this radius.
int MaskSegments(float radius);

// A top-left corner of a filled box: size x size pixels, rounded by radius.
void AddCornerFill(CoverageMask& mask, float radius, int size);
// A top-left corner of a border in a cx x cy mask: the vertical side wv wide, the horizontal wh.
// part 0 is the vertical side's half (split along the corner's diagonal), 1 the horizontal side's, 2 both.
void AddCornerStroke(CoverageMask& mask, float radius, int wv, int wh, int cx, int cy, int part);
// The border of a whole w x h box (widths left, top, right, bottom), only the sides in the bit set
// sides (1 left, 2 top, 4 right, 8 bottom), each split from the corners towards the inside.
void AddBorderSides(CoverageMask& mask, float w, float h, const CornerRadii& radii, const float widths[4],
                    unsigned sides);

} // namespace Engine::UI
