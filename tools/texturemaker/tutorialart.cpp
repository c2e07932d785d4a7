// The pictures of the tutorial intro boxes (256 x 256, shown beside the text): the board
// from above with what the tutorial is about.
#include "art.h"

#include <cmath>

namespace {

using namespace palette;

// A 208 x 208 piece of the board with a soft shadow, centred in the picture.
Canvas BoardPicture() {
    Canvas c(256, 256);
    Canvas shape(256, 256);
    shape.Fill([](float x, float y) { return SdBox(x, y, 24.0f, 24.0f, 232.0f, 232.0f, 10.0f); },
               Rgb(0));
    // The shape is just the source of the shadow and is not drawn itself. The shadow goes down
    // before the board, which then covers all but its rim.
    c.Draw(shape.Shadow(5, Rgb(0x000000, 0.55f)), 4, 6);
    const Canvas wood = Art_BoardWood();
    c.Fill([](float x, float y) { return SdBox(x, y, 20.0f, 20.0f, 236.0f, 236.0f, 12.0f); },
           Rgb(0x4A2510));
    // The 6 texels between the two boxes stay dark as the board's edge. The wood is looked up at
    // the picture's own coordinates, so its canvas has to cover them up to 230.
    c.Fill([](float x, float y) { return SdBox(x, y, 26.0f, 26.0f, 230.0f, 230.0f, 8.0f); },
           [&wood](float x, float y) { return wood.At(static_cast<int>(x), static_cast<int>(y)); });
    return c;
}

// Shadow, body and highlight are painted in that order. The highlight reaches from 5 above the
// line to 2 below it, inside a body of 6 each way, which leaves a dark edge thicker at the bottom.
void Wall(Canvas& c, float x0, float y0, float x1, float y1) {
    c.Fill([=](float x, float y) { return SdSegment(x, y, x0 + 3, y0 + 4, x1 + 3, y1 + 4, 6.0f); },
           Rgb(0x000000, 0.35f));
    c.Fill([=](float x, float y) { return SdSegment(x, y, x0, y0, x1, y1, 6.0f); }, Rgb(0x6A3A18));
    c.Fill([=](float x, float y) { return SdSegment(x, y, x0, y0 - 1.5f, x1, y1 - 1.5f, 3.5f); },
           Rgb(0xD08848));
}

void Ball(Canvas& c, float x, float y) {
    static const Canvas ball = Art_Ball(false).Downscaled(4);    // 32 x 32
    static const Canvas shadow = Art_BallShadow().Downscaled(1); // 64 x 64
    // Half of 64 would be 32, so 26 puts the shadow 6 texels right of and below the ball; the ball
    // itself is centred by half of its 32.
    c.Draw(shadow, static_cast<int>(x) - 26, static_cast<int>(y) - 26, 0.8f);
    c.Draw(ball, static_cast<int>(x) - 16, static_cast<int>(y) - 16);
}

void Finish(Canvas& c, float x, float y) {
    static const Canvas finish = Art_Finish().Downscaled(4); // 64 x 64
    c.Draw(finish, static_cast<int>(x) - 32, static_cast<int>(y) - 32);
}

void Path(Canvas& c, float x0, float y0, float x1, float y1) {
    // Dashes from the ball towards where it should go.
    const float length = std::hypot(x1 - x0, y1 - y0);
    // From (82, 90) to (150, 144) the length is about 86.8, which gives 6 dashes, each filling 0.2
    // to 0.7 of its sixth. Under 14 texels there are none, and the division by dashes is not
    // reached.
    const int dashes = static_cast<int>(length / 14.0f);
    for (int i = 0; i < dashes; ++i) {
        const float t0 = (i + 0.2f) / dashes, t1 = (i + 0.7f) / dashes;
        c.Fill(
            [=](float x, float y) {
                return SdSegment(x, y, x0 + (x1 - x0) * t0, y0 + (y1 - y0) * t0,
                                 x0 + (x1 - x0) * t1, y0 + (y1 - y0) * t1, 2.2f);
            },
            Rgb(kCream, 0.9f));
    }
}

} // namespace

// Later drawings cover earlier ones, so a ball goes on after the path that starts near it. Numbers
// other than 1 and 2 get the picture with the holes.
Canvas Art_Tutorial(int number) {
    Canvas c = BoardPicture();
    if (number == 1) {
        Finish(c, 168.0f, 160.0f);
        Path(c, 82.0f, 90.0f, 150.0f, 144.0f);
        Ball(c, 78.0f, 86.0f);
    } else if (number == 2) {
        Wall(c, 60.0f, 150.0f, 196.0f, 150.0f);
        Finish(c, 128.0f, 196.0f);
        Ball(c, 100.0f, 132.0f);
        Ball(c, 156.0f, 132.0f);
        Path(c, 210.0f, 120.0f, 150.0f, 188.0f);
        Ball(c, 208.0f, 96.0f);
    } else {
        static const Canvas hole = Art_Hole().Downscaled(2); // 64 x 64
        // Placed by its corner: the centre comes to (90, 102), where the ball is put next, so this
        // hole holds the ball and the second stays empty.
        c.Draw(hole, 58, 70);
        c.Draw(hole, 136, 130);
        Ball(c, 90.0f, 102.0f);
        Finish(c, 176.0f, 70.0f);
    }
    c.ClearBorder(1);
    return c;
}
