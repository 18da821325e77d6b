/*
 * Holds the colour operations that need table lookup or the maths helpers: indexed access, sRGB
 * curve conversion, clamped blending and the two HSV conversions. Both HSV directions split the
 * hue circle into six sectors starting at red, so a change to the sector numbering in one must be
 * matched in the other.
 */
#include "platform/core/Color.h"

#include <cmath>

#include "platform/core/MathDetail.h"

namespace hs {

namespace {
// The order fixes what an index means: 0 is r and 3 is a.
constexpr float Color::*const kFields[] = {&Color::r, &Color::g, &Color::b, &Color::a};
}

float& Color::operator[](int index) { return detail::Component(*this, kFields, index, "Color"); }
float Color::operator[](int index) const { return detail::Component(*this, kFields, index, "Color"); }

Color Color::linear() const {
    return {Mathf::GammaToLinearSpace(r), Mathf::GammaToLinearSpace(g), Mathf::GammaToLinearSpace(b), a};
}

Color Color::gamma() const {
    return {Mathf::LinearToGammaSpace(r), Mathf::LinearToGammaSpace(g), Mathf::LinearToGammaSpace(b), a};
}

Color Color::Lerp(Color a, Color b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

void Color::RGBToHSV(Color rgbColor, float& h, float& s, float& v) {
    float max = rgbColor.maxColorComponent();
    float min = Mathf::Min(rgbColor.r, rgbColor.g, rgbColor.b);
    float delta = max - min;
    v = max;
    if (delta <= 0.0f) {
        // Grey: no hue, no saturation.
        h = 0.0f;
        s = 0.0f;
        return;
    }
    // delta is above zero from here on, so the divisions by it below are defined.
    s = delta / max;
    float sector;
    // Ties fall through to a later branch and still land on the right hue. Cyan (0, 1, 1) is not
    // strictly bluest, so it takes the green branch: 2 + 1 / 1 = 3, and 3 / 6 = 0.5.
    if (rgbColor.b > rgbColor.g && rgbColor.b > rgbColor.r)
        sector = 4.0f + (rgbColor.r - rgbColor.g) / delta;
    else if (rgbColor.g > rgbColor.r)
        sector = 2.0f + (rgbColor.b - rgbColor.r) / delta;
    else
        sector = (rgbColor.g - rgbColor.b) / delta;
    h = sector / 6.0f;
    // Hues between magenta and red come out negative; magenta (1, 0, 1) gives -1 / 6, which wraps
    // to about 0.833.
    if (h < 0.0f) h += 1.0f;
}

Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
    Color result = white;
    if (s == 0.0f) {
        result.r = result.g = result.b = v;
    } else if (v == 0.0f) {
        result.r = result.g = result.b = 0.0f;
    } else {
        // Keeps only the fraction of the hue, so 1.25 and -0.75 both act as 0.25, giving h6 = 1.5:
        // sector 1, with f = 0.5.
        float h6 = (h - std::floor(h)) * 6.0f;
        // Not finite h gives NaN here; treat it as red rather than cast it.
        int sector = h6 >= 0.0f && h6 < 7.0f ? static_cast<int>(h6) : 0;
        float f = h6 - static_cast<float>(sector);
        // p is the lowest channel, q falls and t rises as f grows across the sector. With h = 0.5,
        // s = 1 and v = 1, sector is 3 and f is 0, so {p, q, v} is {0, 1, 1}.
        float p = v * (1.0f - s);
        float q = v * (1.0f - s * f);
        float t = v * (1.0f - s * (1.0f - f));
        switch (sector) {
            case 1: result = {q, v, p}; break;
            case 2: result = {p, v, t}; break;
            case 3: result = {p, q, v}; break;
            case 4: result = {t, p, v}; break;
            case 5: result = {v, p, q}; break;
            default: result = {v, t, p}; break;  // 0, and 6 from rounding
        }
        if (!hdr) {
            result.r = Mathf::Clamp01(result.r);
            result.g = Mathf::Clamp01(result.g);
            result.b = Mathf::Clamp01(result.b);
        }
    }
    return result;
}

}  // namespace hs
