#pragma once
// A colour as a model file gives it: red, green, blue and alpha of 0 to 255,
// or none yet. Plain, so the model records and readers need no GUI library.
class ModelColor {
public:
    constexpr ModelColor() = default;
    // Channels outside 0 to 255 give no colour.
    constexpr ModelColor(int red, int green, int blue, int alpha = 255)
    {
        if (inRange(red) && inRange(green) && inRange(blue) && inRange(alpha)) {
            m_red = red;
            m_green = green;
            m_blue = blue;
            m_alpha = alpha;
            m_valid = true;
        }
    }

    constexpr bool isValid() const { return m_valid; }
    constexpr int red() const { return m_red; }
    constexpr int green() const { return m_green; }
    constexpr int blue() const { return m_blue; }
    constexpr int alpha() const { return m_alpha; }
    // A fraction of full: what a file stores.
    double redF() const { return m_red / 255.0; }
    double greenF() const { return m_green / 255.0; }
    double blueF() const { return m_blue / 255.0; }

    // A channel outside the range is clamped; no colour yet is opaque black
    // with the channel set.
    void setRed(int value)
    {
        m_red = clamped(value);
        m_valid = true;
    }
    void setGreen(int value)
    {
        m_green = clamped(value);
        m_valid = true;
    }
    void setBlue(int value)
    {
        m_blue = clamped(value);
        m_valid = true;
    }

    friend constexpr bool operator==(const ModelColor& a, const ModelColor& b)
    {
        return a.m_valid == b.m_valid && a.m_red == b.m_red && a.m_green == b.m_green && a.m_blue == b.m_blue &&
               a.m_alpha == b.m_alpha;
    }
    friend constexpr bool operator!=(const ModelColor& a, const ModelColor& b) { return !(a == b); }

private:
    static constexpr bool inRange(int value) { return value >= 0 && value <= 255; }
    static constexpr int clamped(int value) { return value < 0 ? 0 : (value > 255 ? 255 : value); }

    // Without a colour the channels stay opaque black, as a colour set
    // channel by channel starts.
    int m_red = 0, m_green = 0, m_blue = 0, m_alpha = 255;
    bool m_valid = false;
};
