// The alignment emblem of the spell panel: a circle split into a white part for good and a
// black part for evil, sized by the alignment score.
#pragma once

namespace vonde {

// Centre (xcen, ycen), radius cen_r, alignment score align (-299..299; up to 300 either way).
void yinyang(int xcen, int ycen, int cen_r, int align);

}  // namespace vonde
