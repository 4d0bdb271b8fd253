#version 120
// Rim along the silhouettes of the mask: a pixel within lineThickness view
// pixels of a mask pixel of the other kind takes the line colour, every other
// pixel stays fully transparent.
uniform sampler2D mask;
uniform vec4 lineColor;
uniform float width;
uniform float height;
uniform float lineThickness;
varying vec2 maskCoord;

void main()
{
    vec2 texel = vec2(1.0 / width, 1.0 / height);
    bool inside = texture2D(mask, maskCoord).r > 0.5;
    // Half a pixel more, so the thinnest line still reaches the neighbours.
    float reach = lineThickness + 0.5;
    bool edge = false;
    for (int dx = -3; dx <= 3 && !edge; ++dx) {
        for (int dy = -3; dy <= 3; ++dy) {
            vec2 d = vec2(float(dx), float(dy));
            if (length(d) > reach)
                continue;
            bool other = texture2D(mask, maskCoord + d * texel).r > 0.5;
            if (other != inside) {
                edge = true;
                break;
            }
        }
    }
    gl_FragColor = edge ? vec4(lineColor.rgb, 1.0) : vec4(0.0);
}
