#pragma once
// A colour as a model file gives it: red, green, blue and alpha of 0 to 255,
// or none yet. Plain, so the model records and readers need no GUI library.
class ModelColor {
public:
    constexpr ModelColor() = default;
    // Channels outside 0 to 255 give no colour.
    constexpr ModelColor(int red, int green, int blue, int alpha = 255)
        : m_red(red), m_green(green), m_blue(blue), m_alpha(alpha),
          m_valid(inRange(red) && inRange(green) && inRange(blue) && inRange(alpha))
    {
    }

    constexpr bool isValid() const { return m_valid; }
    constexpr int red() const { return m_valid ? m_red : 0; }
    constexpr int green() const { return m_valid ? m_green : 0; }
    constexpr int blue() const { return m_valid ? m_blue : 0; }
    constexpr int alpha() const { return m_valid ? m_alpha : 255; }
    // A fraction of full: what a file stores.
    double redF() const { return red() / 255.0; }
    double greenF() const { return green() / 255.0; }
    double blueF() const { return blue() / 255.0; }

    // A channel outside the range is clamped; no colour yet becomes opaque black first.
    void setRed(int value) { m_red = (becomeColour(), clamped(value)); }
    void setGreen(int value) { m_green = (becomeColour(), clamped(value)); }
    void setBlue(int value) { m_blue = (becomeColour(), clamped(value)); }

    friend constexpr bool operator==(const ModelColor& a, const ModelColor& b)
    {
        return a.m_valid == b.m_valid && a.red() == b.red() && a.green() == b.green() && a.blue() == b.blue() &&
               a.alpha() == b.alpha();
    }
    friend constexpr bool operator!=(const ModelColor& a, const ModelColor& b) { return !(a == b); }

private:
    void becomeColour()
    {
        if (m_valid)
            return;
        *this = ModelColor(0, 0, 0, 255);
    }
    static constexpr bool inRange(int value) { return value >= 0 && value <= 255; }
    static constexpr int clamped(int value) { return value < 0 ? 0 : (value > 255 ? 255 : value); }

    int m_red = 0, m_green = 0, m_blue = 0, m_alpha = 255;
    bool m_valid = false;
};
