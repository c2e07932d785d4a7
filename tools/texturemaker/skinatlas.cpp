// The two skin atlases. Each strip of the skin table is drawn at its own size and put
// at its rectangle; the menu chrome of atlas 1 is painted as one picture whose stretched
// rows and columns keep one colour along their length.
#include "art.h"
#include "skintable.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace palette;

// Frames of one strip are stacked downwards, one strip height apart: gSkinButton spans rows 0 to
// 52, so its frame 2 lands at row 104. Nothing here compares the piece with the rectangle, so the
// drawing function must make its canvas the size the table gives. A name that is not in the table
// ends the program inside Skin_Find.
void Place(Canvas& atlas, const char* name, const Canvas& piece, int frame = 0) {
    const SSkinStrip& strip = Skin_Find(name);
    atlas.Put(piece, strip.left, strip.top + frame * (strip.bottom - strip.top));
}

// A rounded panel: dark outline, coloured border, a fill shader.
void Panel(Canvas& c, float l, float t, float r, float b, float radius, const Rgba& border,
           const ShaderFn& fill, float borderWidth = 2.0f) {
    // Three nested boxes are painted from the outside in, each covering the middle of the one
    // before, so only a rim of the outline and of the border stays visible. The radius shrinks
    // with the inset to keep the corners concentric.
    c.Fill([=](float x, float y) { return SdBox(x, y, l, t, r, b, radius); },
           Rgb(kDarkBrown, 0.9f));
    c.Fill([=](float x, float y) { return SdBox(x, y, l + 1, t + 1, r - 1, b - 1, radius - 1); },
           border);
    // The outline takes 1 pixel and the border the next borderWidth, so with the default of 2 the
    // fill starts 3 pixels in.
    const float inset = 1.0f + borderWidth;
    c.Fill(
        [=](float x, float y) {
            // The floor keeps the inner radius positive for small corners. RowBack just reaches
            // it: radius 2.5 less inset 2 is 0.5.
            return SdBox(x, y, l + inset, t + inset, r - inset, b - inset,
                         std::max(radius - inset, 0.5f));
        },
        fill);
}

// ---- Menu chrome ------------------------------------------------------------------

Rgba ChromeColour(float x, float y) {
    // Works in atlas texels and is sampled once per texel by DrawChrome, so soft edges have to be
    // computed here from the distances. The top band ends in plain orange at row 84, the colour
    // the part below starts with, so no seam shows between them.
    const Rgba orange = Rgb(kOrange);
    if (y < 84.0f) {
        // Top band: light warm orange with the header bar on the right.
        Rgba c = Mix(Rgb(0xF8C288), orange, y / 84.0f);
        // The box runs on to x = 400, far past the 148 columns painted, so only its left corners
        // appear. They end at x = 102 + 20 = 122, which leaves column 140 straight enough to be
        // stretched.
        const float bar = SdBox(x, y, 102.0f, 7.0f, 400.0f, 79.0f, 20.0f);
        const float shadow = SdBox(x, y, 103.0f, 9.0f, 400.0f, 82.0f, 20.0f);
        // The shadow box sits slightly lower than the bar and fades from 2 pixels inside its edge
        // to 3 outside. It must be mixed in before the bar, which then covers its inner part.
        c = Mix(c, Rgb(0x6A3410), 0.35f * (1.0f - Smooth(-2.0f, 3.0f, shadow)));
        if (bar < 0.5f) {
            // Coverage rises from 0 half a pixel outside the edge to 1 half a pixel inside it; a
            // texel centred right on the edge gets 0.5.
            const float inside = Clamp01(0.5f - bar);
            Rgba fill = Mix(Rgb(0x5A3219), Rgb(kDarkBrown), Clamp01((y - 7.0f) / 72.0f));
            fill = Mix(Rgb(kSand), fill, Smooth(1.0f, 2.5f, -bar)); // a light lip
            c = Mix(c, fill, inside);
        }
        return c;
    }
    // Everything below: orange around the page, which shows the menu background through.
    Rgba c = y < 186.0f ? orange : Mix(orange, Rgb(0xD6843C), (y - 186.0f) / 44.0f);
    // The page is a single column of texels, x 114 to 115 and rows 126 to 186. The distance d from
    // it draws the rims below, so they surround the page at the same width on every side.
    const float d = SdBox(x, y, 114.0f, 126.0f, 115.0f, 186.0f, 0.0f);
    if (d <= 0.0f) {
        return Rgb(0x24160E, 0.5f);
    }
    // A dark rim, a cream lip and a soft shade around the page.
    c = Mix(c, Rgb(0x8A4A1C), 0.45f * (1.0f - Smooth(4.0f, 10.0f, d)));
    // Going outwards, the rim is dark brown up to d = 2, turns to cream by 3, stays cream to 4 and
    // blends into the shaded orange by 5. The test for d < 3 has to come second, since it replaces
    // the cream set here.
    if (d < 5.0f) {
        c = Mix(Rgb(kCream), c, Smooth(4.0f, 5.0f, d));
    }
    if (d < 3.0f) {
        c = Mix(Rgb(kDarkBrown), Rgb(kCream), Smooth(2.0f, 3.0f, d));
    }
    return c;
}

void DrawChrome(Canvas& atlas) {
    // These limits cover exactly the chrome rectangles of the skin table, which end at column 148
    // and row 230. Other strips of atlas 1 begin at those borders, so a larger loop would run into
    // them. Adding 0.5 samples the middle of the texel.
    for (int y = 0; y < 230; ++y) {
        for (int x = 0; x < 148; ++x) {
            atlas.At(x, y) =
                ChromeColour(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        }
    }
}

// ---- Atlas 1 strips ----------------------------------------------------------------

Canvas ButtonFace(int frame) {
    // 52 x 52, nine-sliced about texel 21; the face fills the top left 44 x 44 and its
    // drop shadow the rest (buttons are drawn 44 high and a few pixels wider).
    Canvas c(52, 52);
    // This canvas serves only as the shape for the shadow, so its box must stay equal to the outer
    // box passed to Panel below.
    Canvas body(52, 52);
    body.Fill([](float x, float y) { return SdBox(x, y, 1.0f, 1.0f, 46.0f, 45.0f, 11.0f); },
              Rgb(0));
    // Drawn first and shifted by 3 and 4 pixels, so the face hides all but the lower right part of
    // the shadow.
    c.Draw(body.Shadow(2, Rgb(0x000000, 0.45f)), 3, 4);
    // Both tables are indexed by frame, which must be 0, 1 or 2; the loop in Atlas1 passes just
    // these.
    static const uint32_t tops[3] = {0x8A4A22, 0xF0A050, 0xFFC070};
    static const uint32_t bottoms[3] = {0x5A2C12, 0xC8642A, 0xE07830};
    const Rgba border = frame == 2 ? Rgb(kCream) : Rgb(frame == 1 ? 0xFFD9A0 : 0xC07A44);
    Panel(
        c, 1.0f, 1.0f, 46.0f, 45.0f, 11.0f, border,
        [frame](float, float y) {
            return Mix(Rgb(tops[frame]), Rgb(bottoms[frame]), Clamp01((y - 3.0f) / 40.0f));
        },
        1.5f);
    // Gloss over the upper half.
    c.Fill([](float x, float y) { return SdBox(x, y, 4.0f, 3.5f, 43.0f, 21.0f, 8.0f); },
           [frame](float, float y) {
               // The gloss fades downwards and is nearly gone at its lower edge: at y = 21 the
               // factor is 1 - 17.5 / 18, about 0.03, so the edge does not show as a line.
               return Rgba{1.0f, 0.95f, 0.85f,
                           (frame == 0 ? 0.12f : 0.22f) * (1.0f - (y - 3.5f) / 18.0f)};
           });
    return c;
}

Canvas ButtonSocket() {
    // 60 x 48: a shallow dark well behind the menu buttons, stretched across and down.
    Canvas c(60, 48);
    c.Fill(
        [](float x, float y) { return SdBox(x, y, 0.5f, 0.5f, 59.5f, 47.5f, 14.0f); },
        [](float, float y) { return Mix(Rgb(0x5A2A0E, 0.55f), Rgb(0x7A3C14, 0.35f), y / 48.0f); });
    // A ring that is dark in the upper half and light in the lower half makes the well look sunk
    // in.
    c.Fill(
        [](float x, float y) {
            // Turns a filled box into a ring 1.2 pixels wide just inside its edge. At outer = -0.6
            // both terms are -0.6, which is inside the ring; at outer = -3 the second is 1.8,
            // which is outside. VerticalSlot, BarTrack, RowBar and MenuHeader build their rims the
            // same way.
            const float outer = SdBox(x, y, 0.5f, 0.5f, 59.5f, 47.5f, 14.0f);
            return std::max(outer, -(outer + 1.2f));
        },
        [](float, float y) { return y > 24.0f ? Rgb(0xFFE0B0, 0.7f) : Rgb(0x3A1A08, 0.6f); });
    return c;
}

Canvas VerticalSlot(int width, int height, float slotWidth, bool thumb) {
    Canvas c(width, height);
    // Centres the slot in a wider canvas: width 30 with a 12 pixel slot gives l = 9 and r = 21.
    // Half the slot width as radius makes the ends half round, so they stay within about 7 pixels
    // of the top and bottom, well away from the middle row where the table splits the strip.
    const float l = (width - slotWidth) * 0.5f, r = l + slotWidth;
    if (thumb) {
        Panel(
            c, l, 1.0f, r, height - 1.0f, slotWidth * 0.5f, Rgb(0xFFD9A0),
            [=](float x, float) { return Mix(Rgb(0xF6A860), Rgb(0xC8642A), (x - l) / slotWidth); },
            1.0f);
    } else {
        c.Fill([=](float x,
                   float y) { return SdBox(x, y, l, 0.5f, r, height - 0.5f, slotWidth * 0.5f); },
               Rgb(0x2A160A, 0.6f));
        c.Fill(
            [=](float x, float y) {
                const float o = SdBox(x, y, l, 0.5f, r, height - 0.5f, slotWidth * 0.5f);
                return std::max(o, -(o + 1.0f));
            },
            Rgb(0xFFE0B0, 0.5f));
    }
    return c;
}

Canvas BarTrack() {
    Canvas c(28, 26);
    // A height of 20 with radius 10 gives half-round ends that stop at x = 10.5 and 17.5. Column
    // 14, where the table splits the strip, therefore lies in the straight part.
    c.Fill([](float x, float y) { return SdBox(x, y, 0.5f, 3.0f, 27.5f, 23.0f, 10.0f); },
           [](float, float y) {
               return Mix(Rgb(0x2A160A, 0.75f), Rgb(0x4A2814, 0.65f), (y - 3.0f) / 20.0f);
           });
    c.Fill(
        [](float x, float y) {
            const float o = SdBox(x, y, 0.5f, 3.0f, 27.5f, 23.0f, 10.0f);
            return std::max(o, -(o + 1.0f));
        },
        [](float, float y) { return y > 13.0f ? Rgb(0xFFE6C0, 0.75f) : Rgb(0x1A0C04, 0.7f); });
    return c;
}

Canvas BarKnob() {
    Canvas c(20, 26);
    Panel(
        c, 0.5f, 2.0f, 19.5f, 24.0f, 8.0f, Rgb(kCream),
        [](float, float y) { return Mix(Rgb(0xFFC27A), Rgb(0xD06C2C), (y - 2.0f) / 22.0f); }, 1.0f);
    // The highlight begins at y = 4, exactly where the panel's fill starts (top 2 plus inset 2),
    // so it leaves the border unlit.
    c.Fill([](float x, float y) { return SdBox(x, y, 4.0f, 4.0f, 16.0f, 11.0f, 4.0f); },
           Rgb(0xFFFFFF, 0.25f));
    return c;
}

Canvas BarFill() {
    Canvas c(18, 18);
    c.Fill([](float x, float y) { return SdBox(x, y, 1.0f, 1.0f, 17.0f, 17.0f, 7.0f); },
           [](float, float y) { return Mix(Rgb(0xFFE28A), Rgb(0xF07A20), y / 18.0f); });
    c.Fill([](float x, float y) { return SdBox(x, y, 3.0f, 2.5f, 15.0f, 8.0f, 3.0f); },
           Rgb(0xFFFFFF, 0.35f));
    return c;
}

Canvas ColumnLine() {
    Canvas c(4, 16);
    c.Paint([](float x, float y) {
        // Full strength along the centre line, weaker in the two outer columns, which softens the
        // sides of the line.
        const float across = 1.0f - Smooth(0.4f, 1.0f, std::fabs(x - 2.0f) / 2.0f);
        // Fades in over 8 pixels from each end of the 16, so full strength is reached only in the
        // middle. The table splits the strip at row 8, so a longer line extends that middle and
        // keeps its faded ends.
        const float along = Smooth(0.0f, 8.0f, std::min(y, 16.0f - y));
        return Rgb(kCream, 0.8f * across * along);
    });
    return c;
}

Canvas RowLine() {
    Canvas c(16, 4);
    c.Paint([](float x, float y) {
        const float across = y < 2.0f ? 1.0f : 0.0f;
        const float along = Smooth(0.0f, 8.0f, std::min(x, 16.0f - x));
        // Two cream rows above two dark ones read as a raised edge; both fade out towards the ends
        // like ColumnLine.
        return y < 2.0f ? Rgb(kCream, 0.85f * across * along) : Rgb(0x3A1A08, 0.5f * along);
    });
    return c;
}

Canvas RowBack(bool alternate) {
    // 32 x 52, drawn over 420 x 72 browser rows: the middle (columns 9-28, rows 2-44)
    // stretches both ways, so the corners must stay within the two top rows.
    Canvas c(32, 52);
    // The flag changes colours only. Both variants need the same geometry, because their table
    // rows carry the same limits 9, 28, 2 and 44.
    Panel(
        c, 0.5f, 0.5f, 31.5f, 51.5f, 2.5f, Rgb(alternate ? 0xC07A44 : 0xE09A5A),
        [alternate](float, float y) {
            return Mix(Rgb(alternate ? 0x3C2010 : 0x4A2A16, 0.85f),
                       Rgb(alternate ? 0x2A160A : 0x341C0E, 0.85f), y / 52.0f);
        },
        1.0f);
    return c;
}

// ---- Atlas 2 strips ----------------------------------------------------------------

Canvas DarkPanel(int width, int height, float radius) {
    Canvas c(width, height);
    // The radius must leave the rows and columns named in the table clear of the corners: the 72 x
    // 72 panel with radius 22 has its arcs end at 22.5, before the limit of 33.
    Panel(c, 0.5f, 0.5f, width - 0.5f, height - 0.5f, radius, Rgb(kOrange), [=](float, float y) {
        return Mix(Rgb(0x4A2A16, 0.92f), Rgb(0x2E190C, 0.92f), y / static_cast<float>(height));
    });
    return c;
}

Canvas Tab(bool active) {
    Canvas c(64, 50);
    // The panel's foot is at 62, 12 pixels below the canvas, so the bottom border is cut off and
    // the tab looks open towards what lies under it.
    Panel(c, 0.5f, 0.5f, 63.5f, 62.0f, 14.0f, Rgb(active ? kCream : 0xB07040),
          [active](float, float y) {
              // Only the fill fades, from full strength at y = 24 to 0.4 of it at y = 50; the side
              // borders keep their strength.
              const float fade = 1.0f - Smooth(24.0f, 50.0f, y) * 0.6f;
              return active ? Rgb(0xD67A34, 0.95f * fade) : Rgb(0x6A3A1C, 0.85f * fade);
          });
    return c;
}

Canvas RowBar() {
    Canvas c(32, 32);
    // The corners end at x = 12.5 and 19.5, so column 16, where the table splits the strip, is
    // straight.
    c.Fill(
        [](float x, float y) { return SdBox(x, y, 0.5f, 1.0f, 31.5f, 31.0f, 12.0f); },
        [](float, float y) { return Mix(Rgb(0xF6A860, 0.55f), Rgb(0xC8642A, 0.55f), y / 32.0f); });
    c.Fill(
        [](float x, float y) {
            const float o = SdBox(x, y, 0.5f, 1.0f, 31.5f, 31.0f, 12.0f);
            return std::max(o, -(o + 1.0f));
        },
        Rgb(kCream, 0.8f));
    return c;
}

// Shared by the tooltip box and its arrows. The arrow paints over the box's border with this
// colour, so a different value in one of them would show as a patch.
const Rgba kTipFill = Rgba{0.18f, 0.10f, 0.05f, 0.94f};

Canvas Tooltip() {
    Canvas c(32, 32);
    Panel(
        c, 0.5f, 0.5f, 31.5f, 31.5f, 8.0f, Rgb(kOrange), [](float, float) { return kTipFill; },
        1.5f);
    return c;
}

// The tail of a tooltip, pointing at (3, tipY) and widening towards the box edge at
// baseY, where it covers the box's border.
Canvas TooltipArrow(float tipY, float baseY, float coverFrom, float coverTo) {
    Canvas c(32, 32);
    const std::vector<float> tail = {2.5f, tipY, 3.0f, baseY, 20.0f, baseY};
    // Subtracting from the distance grows the triangle and adding shrinks it, so the three passes
    // give a dark outline 1 pixel wide, an orange border of 1.7 and the fill. The growth also
    // rounds the corners and carries the outline 2.5 pixels past the leftmost point, exactly to x
    // = 0.
    c.Fill([&](float x, float y) { return SdPolygon(x, y, tail) - 2.5f; }, Rgb(kDarkBrown, 0.9f));
    c.Fill([&](float x, float y) { return SdPolygon(x, y, tail) - 1.5f; }, Rgb(kOrange));
    c.Fill([&](float x, float y) { return SdPolygon(x, y, tail) + 0.2f; }, kTipFill);
    c.Fill(
        [&](float x, float y) {
            // Taking the smaller and larger value lets the two rows come in either order. The
            // columns 4.5 to 18.5 stay within the tail's base, 3 to 20, so its coloured sides
            // still meet the box's border.
            return SdBox(x, y, 4.5f, std::min(coverFrom, coverTo), 18.5f,
                         std::max(coverFrom, coverTo), 0.0f);
        },
        kTipFill);
    return c;
}

Canvas BrowserMark() {
    Canvas c(28, 28);
    c.Fill([](float x, float y) { return SdCircle(x, y, 14.0f, 14.0f, 12.5f); },
           Rgb(kDarkBrown, 0.8f));
    c.Fill([](float x, float y) { return SdCircle(x, y, 14.0f, 14.0f, 11.0f); },
           [](float, float y) { return Mix(Rgb(0xFFE9B8), Rgb(0xF0A050), y / 28.0f); });
    const std::vector<float> tick = {7.5f, 14.5f, 12.0f, 19.0f, 21.0f, 8.5f};
    c.Fill(
        [&](float x, float y) {
            // The smaller of the two distances joins the strokes at (12, 19) into one shape that
            // is filled in a single pass.
            return std::min(SdSegment(x, y, tick[0], tick[1], tick[2], tick[3], 2.0f),
                            SdSegment(x, y, tick[2], tick[3], tick[4], tick[5], 2.0f));
        },
        Rgb(0x5A2A0E));
    return c;
}

Canvas PageButtonMark() {
    Canvas c(22, 28);
    const std::vector<float> chevron = {6.0f, 6.0f, 17.0f, 14.0f, 6.0f, 22.0f};
    // The dark triangle is grown by 1.5 and the coloured one by 0.3, which leaves an outline of
    // 1.2 pixels all round.
    c.Fill([&](float x, float y) { return SdPolygon(x, y, chevron) - 1.5f; },
           Rgb(kDarkBrown, 0.8f));
    c.Fill([&](float x, float y) { return SdPolygon(x, y, chevron) - 0.3f; },
           [](float, float y) { return Mix(Rgb(0xFFE0A8), Rgb(0xF08A3A), y / 28.0f); });
    return c;
}

Canvas TimelineBar() {
    Canvas c(32, 16);
    c.Fill([](float x, float y) { return SdBox(x, y, 0.5f, 0.5f, 31.5f, 15.5f, 7.0f); },
           Rgb(kDarkBrown, 0.85f));
    c.Fill(
        [](float x, float y) { return SdBox(x, y, 1.5f, 1.5f, 30.5f, 14.5f, 6.0f); },
        [](float, float y) { return Mix(Rgb(0xFFF1D6, 0.95f), Rgb(0xE8C698, 0.95f), y / 16.0f); });
    return c;
}

Canvas TimelineTick() {
    Canvas c(3, 10);
    // The middle column gets the full 0.9, while the outer two are mostly 0.35 and act as a soft
    // edge.
    c.Paint([](float x, float) { return Rgb(kDarkBrown, x > 0.6f && x < 2.4f ? 0.9f : 0.35f); });
    return c;
}

Canvas TimelineKnob() {
    Canvas c(8, 10);
    c.Fill([](float x, float y) { return SdBox(x, y, 0.0f, 0.5f, 8.0f, 9.5f, 3.5f); },
           [](float, float y) { return Mix(Rgb(0xFFB060), Rgb(0xD0621E), y / 10.0f); });
    return c;
}

Canvas TimelineMarker() {
    Canvas c(35, 15);
    const std::vector<float> arrow = {7.0f, 1.5f, 28.0f, 1.5f, 17.5f, 13.5f};
    // Grown by 1.2, the shape reaches from y = 0.3 to about 14.7 and so still fits the 15 rows.
    c.Fill([&](float x, float y) { return SdPolygon(x, y, arrow) - 1.2f; }, Rgb(kDarkBrown, 0.9f));
    c.Fill([&](float x, float y) { return SdPolygon(x, y, arrow); },
           [](float, float y) { return Mix(Rgb(0xFFE6B0), Rgb(0xF07A20), y / 15.0f); });
    return c;
}

// The table cuts gSkinHudLeft and gSkinHudRight out of this same picture, meeting at atlas column
// 32 + 42 = 74. They have no drawing of their own, so a change here changes them too.
Canvas Box() {
    // 84 x 58: halves of 42 are the two HUD panels, so the middle is plain.
    return DarkPanel(84, 58, 13.0f);
}

Canvas MenuHeader() {
    // The glow over the header when the pointer is on it: rounded on the left, open on
    // the right (it runs to the screen edge).
    Canvas c(32, 73);
    // The height of 72 and radius of 20 equal those of the header bar in ChromeColour, so the glow
    // follows its outline.
    c.Fill([](float x, float y) { return SdBox(x, y, 0.5f, 0.5f, 80.0f, 72.5f, 20.0f); },
           [](float, float y) {
               return Rgba{1.0f, 0.85f, 0.55f, 0.22f + 0.12f * (1.0f - y / 73.0f)};
           });
    c.Fill(
        [](float x, float y) {
            const float o = SdBox(x, y, 0.5f, 0.5f, 80.0f, 72.5f, 20.0f);
            return std::max(o, -(o + 1.5f));
        },
        Rgb(kCream, 0.8f));
    return c;
}

Canvas TutorialEdge() {
    Canvas c(16, 48);
    c.Paint(
        [](float, float y) { return Mix(Rgb(0x4A2A16, 0.9f), Rgb(0x2E190C, 0.9f), y / 48.0f); });
    // Both lines start and end 1 pixel beyond the canvas, so their soft ends fall outside it.
    // Every column is then alike and the strip can be stretched sideways without marks.
    c.Fill([](float x, float y) { return SdBox(x, y, -1.0f, 0.0f, 17.0f, 1.5f, 0.0f); },
           Rgb(kOrange));
    c.Fill([](float x, float y) { return SdBox(x, y, -1.0f, 46.5f, 17.0f, 48.0f, 0.0f); },
           Rgb(kOrange));
    return c;
}

Canvas TutorialPanel() {
    // 180 x 80, beside the tilt square: a mouse with the four directions it tilts in.
    Canvas c(180, 80);
    Panel(c, 0.5f, 0.5f, 179.5f, 79.5f, 10.0f, Rgb(kOrange), [](float, float) {
        return Rgba{0.2f, 0.11f, 0.05f, 0.85f};
    });
    const float mx = 90.0f, my = 40.0f;
    c.Fill([=](float x, float y) { return SdBox(x, y, mx - 13, my - 20, mx + 13, my + 20, 12.0f); },
           Rgb(kCream));
    c.Fill(
        [=](float x, float y) { return SdBox(x, y, mx - 11, my - 18, mx + 11, my + 18, 10.5f); },
        [=](float x, float) { return Mix(Rgb(0xFFFFFF), Rgb(0xD8C8B0), (x - (mx - 11)) / 22.0f); });
    c.Fill([=](float x, float y) { return SdSegment(x, y, mx, my - 18, mx, my - 4, 0.7f); },
           Rgb(0x8A7A66));
    c.Fill(
        [=](float x, float y) { return SdSegment(x, y, mx - 11, my - 4, mx + 11, my - 4, 0.7f); },
        Rgb(0x8A7A66));
    c.Fill([=](float x, float y) { return SdBox(x, y, mx - 2, my - 14, mx + 2, my - 7, 2.0f); },
           Rgb(0xF08A3A));
    // Draws one arrow from the mouse's centre along (dx, dy). For (1, 0) the shaft runs from x =
    // 120 to 128, where the head begins, and the tip is at 134. The perpendicular (px, py) sets
    // the head 5 pixels to either side.
    auto arrow = [&](float dx, float dy) {
        const float bx = mx + dx * 30.0f, by = my + dy * 30.0f;
        const float tx = mx + dx * 44.0f, ty = my + dy * 34.0f;
        const float px = -dy, py = dx;
        const float ex = tx - dx * 6.0f, ey = ty - dy * 6.0f;
        const std::vector<float> head = {
            tx, ty, ex + px * 5.0f, ey + py * 5.0f, ex - px * 5.0f, ey - py * 5.0f};
        c.Fill([=](float x, float y) { return SdSegment(x, y, bx, by, ex, ey, 1.8f); },
               Rgb(0xFFC070));
        c.Fill([&](float x, float y) { return SdPolygon(x, y, head); }, Rgb(0xFFC070));
    };
    arrow(1.0f, 0.0f);
    arrow(-1.0f, 0.0f);
    // The vertical arrows are shorter than the sideways ones, because their tips, 37 pixels from
    // the centre, already reach y = 3 and 77 of the 80 rows.
    c.Fill([=](float x, float y) { return SdSegment(x, y, mx, my - 24, mx, my - 30, 1.8f); },
           Rgb(0xFFC070));
    c.Fill([=](float x, float y) { return SdSegment(x, y, mx, my + 24, mx, my + 30, 1.8f); },
           Rgb(0xFFC070));
    c.Fill(
        [=](float x, float y) {
            return SdPolygon(x, y, {mx, my - 37, mx - 5, my - 30, mx + 5, my - 30});
        },
        Rgb(0xFFC070));
    c.Fill(
        [=](float x, float y) {
            return SdPolygon(x, y, {mx, my + 37, mx - 5, my + 30, mx + 5, my + 30});
        },
        Rgb(0xFFC070));
    return c;
}

Canvas TutorialIcon() {
    // The tilt marker: a small ball with its shadow, centred in 28 x 54.
    Canvas c(28, 54);
    c.Fill([](float x, float y) { return SdCircle(x, y, 15.5f, 30.5f, 9.0f); },
           Rgb(0x000000, 0.35f));
    c.Fill([](float x, float y) { return SdCircle(x, y, 14.0f, 27.0f, 10.0f); }, Rgb(kDarkBrown));
    c.Fill([](float x, float y) { return SdCircle(x, y, 14.0f, 27.0f, 9.0f); },
           [](float x, float y) {
               // The light spot lies up and to the left of the centre (14, 27). The far rim is
               // about 4.6 + 9 = 13.6 pixels from it, so the ratio passes 1 there and needs the
               // clamp.
               const float d = std::hypot(x - 11.0f, y - 23.5f) / 13.0f;
               return Mix(Rgb(0xFFFFFF), Rgb(0xE06A20), Clamp01(d));
           });
    return c;
}

Canvas Atlas1() {
    Canvas atlas(256, 256);
    DrawChrome(atlas);
    // The three frames fill rows 0 to 156, and gSkinButtonFrame starts right below them; a taller
    // button or a fourth frame would run into it.
    for (int frame = 0; frame < 3; ++frame) {
        Place(atlas, "gSkinButton", ButtonFace(frame), frame);
    }
    Place(atlas, "gSkinButtonFrame", ButtonSocket());
    Place(atlas, "gSkinPageScrollTrack", VerticalSlot(30, 80, 12.0f, false));
    Place(atlas, "gSkinPageScrollThumb", VerticalSlot(30, 64, 12.0f, true));
    Place(atlas, "gSkinBarTrack", BarTrack());
    Place(atlas, "gSkinBarKnob", BarKnob());
    Place(atlas, "gSkinBarFill", BarFill());
    Place(atlas, "gSkinColumnLine", ColumnLine());
    Place(atlas, "gSkinRowLine", RowLine());
    Place(atlas, "gSkinRowBack", RowBack(false));
    Place(atlas, "gSkinRowBackAlt", RowBack(true));
    return atlas;
}

// The sizes passed here repeat the table's rectangles, so resizing a strip means changing both.
// The two HUD strips are absent because Box already paints their texels.
Canvas Atlas2() {
    Canvas atlas(256, 256);
    Place(atlas, "gSkinPanel", DarkPanel(72, 72, 22.0f));
    Place(atlas, "gSkinTab", Tab(true));
    Place(atlas, "gSkinTabAlt", Tab(false));
    Place(atlas, "gSkinRowBar", RowBar());
    Place(atlas, "gSkinTooltip", Tooltip());
    // The box ends 13 pixels above the arrow's top (down) or 29 below it (up).
    Place(atlas, "gSkinTooltipArrowDown", TooltipArrow(26.0f, 11.0f, 9.0f, 12.0f));
    // With the box starting at row 29, rows 29 to 32 hold its outline and border (half a pixel,
    // then 1 and 1.5), which is just what the cover hides.
    Place(atlas, "gSkinTooltipArrowUp", TooltipArrow(6.0f, 30.0f, 29.0f, 32.0f));
    Place(atlas, "gSkinBrowserMark", BrowserMark());
    Place(atlas, "gSkinPageButtonMark", PageButtonMark());
    Place(atlas, "gSkinTimelineBar", TimelineBar());
    Place(atlas, "gSkinTimelineTick", TimelineTick());
    Place(atlas, "gSkinTimelineKnob", TimelineKnob());
    Place(atlas, "gSkinTimelineMarker", TimelineMarker());
    Place(atlas, "gSkinBox", Box());
    Place(atlas, "gSkinMenuHeader", MenuHeader());
    Place(atlas, "gSkinTutorialEdge", TutorialEdge());
    Place(atlas, "gSkinTutorialPanel", TutorialPanel());
    Place(atlas, "gSkinTutorialIcon", TutorialIcon());
    return atlas;
}

} // namespace

// Values other than 1 give the second atlas. Each call paints a new canvas, so a caller that needs
// the picture twice should keep it.
Canvas Art_SkinAtlas(int atlas) {
    return atlas == 1 ? Atlas1() : Atlas2();
}
