// The speaker effects. Each plays to its end before returning, and only when `noisy` is 1.
#pragma once

namespace vonde {

void bip(int a);        // 100 x a Hz for 20 ms
void risingbip(int a);  // 2 x a short notes rising around 800 Hz
void downbip(int a);    // three falling tones
void lowbip(int a);     // 20 x a Hz for 100 ms
void tripbip(int a);    // two short notes and a long higher one

}  // namespace vonde
