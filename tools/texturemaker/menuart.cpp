// Pictures of the menus: the result banner, the header hint, the menu background, the
// level browser's pictures, the records icon, the refresh arrows and the help pictures.
#include "art.h"
#include "lettering.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace palette;
const float kPi = 3.14159265f;

// The largest size up to maxSize at which the text fits the width.
int FitSize(const std::string& text, FontFace face, int maxSize, int width) {
    // Pen advances are whole pixels, so the width does not scale evenly with the size and each
    // candidate is rendered and measured. The search stops at 8 even if the text is still too
    // wide. Outline and shadow are not counted, so callers pass less than the free width.
    int size = maxSize;
    while (size > 8 && Lettering_Render(text, face, size).width() > width) {
        --size;
    }
    return size;
}

void Arrow(Canvas& c, float x0, float y0, float x1, float y1, float halfWidth, float head,
           const Rgba& colour) {
    // The length is a divisor, so the two end points must differ.
    const float dx = x1 - x0, dy = y1 - y0, length = std::hypot(dx, dy);
    const float ux = dx / length, uy = dy / length, px = -uy, py = ux;
    // The shaft stops at the base of the head, and the head's point lands exactly on (x1, y1).
    // From (44, 39) to (18, 39) with head 11, the base centre is (29, 39) and its corners lie 7.7
    // above and below.
    const float bx = x1 - ux * head, by = y1 - uy * head;
    c.Fill([=](float x, float y) { return SdSegment(x, y, x0, y0, bx, by, halfWidth); }, colour);
    const std::vector<float> tip = {x1,
                                    y1,
                                    bx + px * head * 0.7f,
                                    by + py * head * 0.7f,
                                    bx - px * head * 0.7f,
                                    by - py * head * 0.7f};
    c.Fill([&](float x, float y) { return SdPolygon(x, y, tip); }, colour);
}

} // namespace

Canvas Art_LevelComplete() {
    // Added to the screen (black adds nothing): golden letters with a warm glow.
    Canvas c(256, 64, Rgb(0x000000));
    const std::string text = "LEVEL COMPLETE!";
    TextStyle style;
    style.pixelSize = FitSize(text, kFontSansBold, 34, 236);
    style.fill = [](float, float y) {
        // y is a canvas row: the pale tone sits at 16 and the orange at 48, evenly around the
        // text's centre at 32.
        return Mix(Rgb(0xFFF6C8), Rgb(0xF09030), (y - 16.0f) / 32.0f);
    };
    // Blur without an offset spreads evenly round the letters, which makes the shadow a glow.
    style.shadowBlur = 4;
    style.shadowOffset = 0;
    style.shadow = Rgb(0xC05010, 0.9f);
    Lettering_Draw(c, text, 128.0f, 32.0f, style);
    return c;
}

Canvas Art_ClickHere() {
    // Below the header: an arrow up to the player's name and a short call.
    Canvas c(256, 64);
    // The wider dark arrow goes first and shows as a rim around the cream one.
    Arrow(c, 62.0f, 50.0f, 40.0f, 6.0f, 3.2f, 13.0f, Rgb(kDarkBrown, 0.8f));
    Arrow(c, 62.0f, 50.0f, 40.0f, 6.0f, 2.0f, 11.0f, Rgb(kCream));
    TextStyle style;
    const std::string text = "click here!";
    // At most 170 pixels centred on 150 keeps the letters between about 65 and 235, to the right
    // of the arrow's tail.
    style.pixelSize = FitSize(text, kFontSansBold, 26, 170);
    style.fill = [](float, float y) { return Mix(Rgb(0xFFFFFF), Rgb(kCream), y / 64.0f); };
    style.outlineWidth = 2.5f;
    style.outline = Rgb(kDarkBrown, 0.85f);
    style.shadowBlur = 2;
    style.shadowOffset = 2;
    style.shadow = Rgb(0x000000, 0.4f);
    Lettering_Draw(c, text, 150.0f, 38.0f, style);
    c.ClearBorder(1);
    return c;
}

Canvas Art_MenuBackground() {
    // Laid over the menu's blue: a faint cream spiral of light that fades to the edges.
    Canvas c(256, 256);
    c.Paint([](float x, float y) {
        const float dx = x - 128.0f, dy = y - 128.0f;
        // r is 1 at the middle of each side and about 1.41 in the corners.
        const float r = std::hypot(dx, dy) / 128.0f;
        const float angle = std::atan2(dy, dx);
        // The angle's factor has to be a whole number, or a seam would show where atan2 jumps from
        // pi to -pi. It gives five arms, and the r term bends them into a spiral.
        const float arms = 0.5f + 0.5f * std::sin(angle * 5.0f + r * 10.0f);
        const float rings = 0.5f + 0.5f * std::cos(r * 40.0f);
        // Full strength up to r = 0.5 and nothing from r = 1 on, so the picture ends without a
        // visible border.
        const float fade = 1.0f - Smooth(0.5f, 1.0f, r);
        // Alpha peaks at 0.06 + 0.16 + 0.04 = 0.26.
        return Rgb(0xFFE2B0, fade * (0.06f + 0.16f * arms + 0.04f * rings));
    });
    return c;
}

Canvas Art_Locked() {
    // Over a level icon (128 x 64): a dark veil and a padlock.
    Canvas c(128, 64, Rgb(0x1A0D06, 0.55f));
    c.Fill(
        [](float x, float y) {
            // The absolute distance to the outline minus 2.5 leaves a band 5 pixels thick, centred
            // on the outline.
            const float ring = std::fabs(SdBox(x, y, 54.0f, 12.0f, 74.0f, 40.0f, 10.0f)) - 2.5f;
            // A distance of 1 means no coverage, which cuts the band off below y = 30. The lock's
            // body starts at 28 and is filled afterwards, so it hides the cut ends.
            return y > 30.0f ? 1.0f : ring;
        },
        Rgb(0xE8E0D4));
    c.Fill([](float x, float y) { return SdBox(x, y, 48.0f, 28.0f, 80.0f, 54.0f, 4.0f); },
           [](float, float y) { return Mix(Rgb(0xFFD070), Rgb(0xC07A20), (y - 28.0f) / 26.0f); });
    c.Fill(
        [](float x, float y) {
            // The minimum of two distances is the union of their shapes: a round hole with a slot
            // below it.
            return std::min(SdCircle(x, y, 64.0f, 38.0f, 3.5f),
                            SdSegment(x, y, 64.0f, 38.0f, 64.0f, 47.0f, 1.6f));
        },
        Rgb(kDarkBrown));
    return c;
}

Canvas Art_Folder(bool back) {
    Canvas c(64, 64);
    Canvas shape(64, 64);
    auto folder = [](float x, float y) {
        return std::min(SdBox(x, y, 6.0f, 16.0f, 58.0f, 54.0f, 4.0f),
                        SdBox(x, y, 6.0f, 11.0f, 28.0f, 22.0f, 3.0f));
    };
    shape.Fill(folder, Rgb(0));
    // The shadow is drawn first and shifted by (2, 3), so it shows only where the folder does not
    // cover it.
    c.Draw(shape.Shadow(2, Rgb(0x000000, 0.5f)), 2, 3);
    c.Fill(folder, Rgb(kDarkBrown));
    // Adding 1.5 shrinks the shape, so the dark fill beneath stays visible as a rim.
    c.Fill([&](float x, float y) { return folder(x, y) + 1.5f; },
           [](float, float y) { return Mix(Rgb(0xF6B06A), Rgb(0xC8642A), (y - 10.0f) / 44.0f); });
    c.Fill([](float x, float y) { return SdBox(x, y, 4.0f, 24.0f, 60.0f, 54.0f, 4.0f); },
           Rgb(kDarkBrown));
    // Inset by 1.5 on each side for the same kind of rim around the front panel.
    c.Fill([](float x, float y) { return SdBox(x, y, 5.5f, 25.5f, 58.5f, 52.5f, 3.0f); },
           [](float, float y) { return Mix(Rgb(0xFFE0A8), Rgb(0xF09A4A), (y - 25.0f) / 28.0f); });
    if (back) {
        Arrow(c, 44.0f, 39.0f, 18.0f, 39.0f, 3.5f, 11.0f, Rgb(kDarkBrown));
    }
    c.ClearBorder(1);
    return c;
}

Canvas Art_RecordsIcon() {
    // Two frames side by side (normal, hovered), each 32 x 64: a small podium with a
    // star over the winner.
    Canvas c(64, 64);
    for (int frame = 0; frame < 2; ++frame) {
        const float ox = frame * 32.0f;
        const Rgba bar = frame == 1 ? Rgb(0xFFD080) : Rgb(0xF0A050);
        const float heights[3] = {14.0f, 22.0f, 10.0f};
        const float xs[3] = {5.0f, 12.5f, 20.0f};
        for (int i = 0; i < 3; ++i) {
            // All bars stand on y = 46. The middle one is 22 high, so its top is at 24, below the
            // star, whose lowest points reach about 20.7.
            const float l = ox + xs[i], t = 46.0f - heights[i];
            c.Fill([=](float x, float y) { return SdBox(x, y, l, t, l + 7.0f, 46.0f, 1.0f); },
                   Rgb(kDarkBrown));
            // Inset on three sides only; the base strip filled last closes the bottom.
            c.Fill([=](float x,
                       float y) { return SdBox(x, y, l + 1.0f, t + 1.0f, l + 6.0f, 46.0f, 0.5f); },
                   bar);
        }
        std::vector<float> star;
        for (int k = 0; k < 10; ++k) {
            // Ten points, 36 degrees apart, alternate between radius 7 and 3. Starting at -90
            // degrees puts the first one straight up, at y = 15 - 7 = 8, because y grows downward.
            const float a = -kPi / 2.0f + k * kPi / 5.0f, r = (k % 2) ? 3.0f : 7.0f;
            star.push_back(ox + 16.0f + r * std::cos(a));
            star.push_back(15.0f + r * std::sin(a));
        }
        c.Fill([&](float x, float y) { return SdPolygon(x, y, star) - 0.8f; }, Rgb(kDarkBrown));
        c.Fill([&](float x, float y) { return SdPolygon(x, y, star); },
               frame == 1 ? Rgb(0xFFFFFF) : Rgb(0xFFE070));
        c.Fill([=](float x,
                   float y) { return SdBox(x, y, ox + 3.0f, 46.0f, ox + 29.0f, 49.0f, 1.0f); },
               Rgb(kDarkBrown));
    }
    return c;
}

Canvas Art_NetSync() {
    // Two arrows chasing each other round a circle (turned by the records chart).
    Canvas c(32, 32);
    // Both dark arrows are finished before either bright one, so no rim can cover a bright part.
    for (int pass = 0; pass < 2; ++pass) {
        const Rgba colour = pass == 0 ? Rgb(kDarkBrown, 0.85f) : Rgb(0xFFE0A0);
        const float grow = pass == 0 ? 1.3f : 0.0f;
        for (int half = 0; half < 2; ++half) {
            // Each arc spans pi - 0.9 = 2.24 radians, which leaves room for its head and a gap
            // before the other arrow.
            const float start = half * kPi + 0.35f, end = start + kPi - 0.9f;
            c.Fill(
                [=](float x, float y) {
                    const float a = std::atan2(y - 16.0f, x - 16.0f);
                    float t = a - start;
                    // atan2 returns -pi to pi, so the offset from start is wrapped to a positive
                    // value. For the second half, start is 3.49; the point straight above the
                    // centre has a = -1.57 and t = -5.06, which wraps to 1.22 and lies on the arc.
                    while (t < 0.0f)
                        t += 2.0f * kPi;
                    const float ring =
                        std::fabs(std::hypot(x - 16.0f, y - 16.0f) - 9.0f) - 2.2f - grow;
                    // Angles outside the arc get a large distance and therefore no coverage.
                    return t <= end - start ? ring : 1e3f;
                },
                colour);
            const float tipAngle = end + 0.45f;
            const float tx = 16.0f + 9.0f * std::cos(tipAngle),
                        ty = 16.0f + 9.0f * std::sin(tipAngle);
            const float bx = 16.0f + 9.0f * std::cos(end), by = 16.0f + 9.0f * std::sin(end);
            const float nx = std::cos(end), ny = std::sin(end);
            // The base runs 6 pixels to either side of the ring along the radius, and the point
            // lies 0.45 radians further round the circle.
            const std::vector<float> head = {
                tx, ty, bx + nx * 6.0f, by + ny * 6.0f, bx - nx * 6.0f, by - ny * 6.0f};
            c.Fill([&](float x, float y) { return SdPolygon(x, y, head) - grow; }, colour);
        }
    }
    c.ClearBorder(1);
    return c;
}

Canvas Art_HelpIcons() {
    // Five frames of 64 x 32 stacked downward: ball, finish, hole, spring, magnet.
    Canvas c(64, 256);
    const Canvas icons[5] = {Art_Ball(false).Downscaled(4), Art_Finish().Downscaled(8),
                             Art_Hole().Downscaled(4), Art_Spring().Downscaled(4),
                             Art_Magnet(true).Downscaled(4)};
    for (int i = 0; i < 5; ++i) {
        // The post is filled before the icon is drawn, so the icon covers it where they overlap.
        // For i = 3 it spans y = 108 to 126.
        if (i == 3) {
            // A spring seen from the side: its post under the cap.
            c.Fill(
                [i](float x, float y) {
                    return SdBox(x, y, 26.0f, i * 32 + 12.0f, 38.0f, i * 32 + 30.0f, 2.0f);
                },
                Rgb(0x8A5A32));
        }
        c.Draw(icons[i], 16, i * 32);
    }
    return c;
}

Canvas Art_HelpCameras() {
    // The four camera angles ('C' switches): the table seen from low to straight above.
    Canvas c(256, 128);
    const Canvas wood = Art_BoardWood().Downscaled(4); // 64 x 64
    for (int view = 0; view < 4; ++view) {
        const float cx = 32.0f + view * 64.0f, cy = 54.0f;
        // The board's half height grows from 26 * 0.35 = 9.1 in the first view to 26 in the last.
        const float squash = 0.35f + 0.65f * view / 3.0f; // height of the board on screen
        const float topWidth = 18.0f + 8.0f * view, bottomWidth = 27.0f;
        const float half = 26.0f * squash;
        const std::vector<float> board = {cx - topWidth,    cy - half, cx + topWidth,    cy - half,
                                          cx + bottomWidth, cy + half, cx - bottomWidth, cy + half};
        c.Fill([&](float x, float y) { return SdPolygon(x, y, board) - 2.0f; }, Rgb(kDarkBrown));
        c.Fill([&](float x, float y) { return SdPolygon(x, y, board); },
               [&](float x, float y) {
                   // Maps the pixel back to the wood picture: v is the fraction down the board, w
                   // the half width at that row and u the fraction across it. Clamping matters
                   // because pixels on the soft edge can have centres just outside the board.
                   const float v = Clamp01((y - (cy - half)) / (2.0f * half));
                   const float w = topWidth + (bottomWidth - topWidth) * v;
                   const float u = Clamp01((x - (cx - w)) / (2.0f * w));
                   // u or v of exactly 1 would give index 64, one past the last texel.
                   return wood.At(std::min(63, static_cast<int>(u * 64.0f)),
                                  std::min(63, static_cast<int>(v * 64.0f)));
               });
        c.Fill([=](float x, float y) { return SdCircle(x, y, cx - 4.0f, cy, 4.0f); },
               Rgb(0xE8E4DC));
        TextStyle style;
        style.pixelSize = 15;
        style.fill = [](float, float) { return Rgb(kCream); };
        style.outlineWidth = 1.5f;
        style.outline = Rgb(kDarkBrown);
        // Row 104 is clear of the tallest board, whose rim ends at 54 + 26 + 2 = 82.
        Lettering_Draw(c, std::to_string(view + 1), cx, 104.0f, style);
    }
    return c;
}
