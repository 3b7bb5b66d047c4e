#include "screen/yinyang.h"

#include <cmath>
#include <cstdint>

#include "platform/graphics.h"

namespace vonde {

namespace {
constexpr int OUTLINE = 4;
constexpr int WHITE = 15;
constexpr int BLACK = 0;
constexpr double PI = 3.14159265358979323846;
}  // namespace

void yinyang(int xcen, int ycen, int cen_r, int align) {
  const int32_t white_r = int32_t(cen_r) * (int32_t(align) + 300) / 600;
  const int32_t black_r = cen_r - white_r;
  const double alpha = 2 * PI * 45 / 360;
  const double s = std::sin(alpha), c = std::cos(alpha);
  // The two small centres sit on the diagonal, each as far from the middle as the other
  // part's radius, so that the two arcs meet in an S through the middle.
  const int xwhite = int(xcen - black_r * s), ywhite = int(ycen - black_r * c);
  const int xblack = int(xcen + white_r * s), yblack = int(ycen + white_r * c);

  setcolor(OUTLINE);
  arccoordstype a{}, b{};
  arc(xwhite, ywhite, 315, 135, white_r);
  getarccoords(&a);
  arc(xblack, yblack, 135, 315, black_r);
  getarccoords(&b);
  line(a.xstart, a.ystart, b.xstart, b.ystart);

  setlinestyle(0, 0, THICK_WIDTH);
  circle(xcen, ycen, cen_r);
  setlinestyle(0, 0, NORM_WIDTH);

  setfillstyle(SOLID_FILL, WHITE);
  floodfill(xwhite, ywhite, OUTLINE);
  setcolor(BLACK);
  setfillstyle(SOLID_FILL, BLACK);
  floodfill(xblack, yblack, OUTLINE);
  pieslice(xwhite, ywhite, 0, 360, white_r / 5);

  setcolor(WHITE);
  setfillstyle(SOLID_FILL, WHITE);
  pieslice(xblack, yblack, 0, 360, black_r / 5);
}

}  // namespace vonde
