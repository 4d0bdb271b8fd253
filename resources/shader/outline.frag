#version 120
// Rim along the silhouettes of the mask: a pixel that has a mask pixel of the
// other kind within lineThickness view pixels takes the line colour, every
// other pixel stays fully transparent. Twelve looks (four next to the pixel,
// eight on the ring at the line's reach) keep the pass cheap on software GL.
uniform sampler2D mask;
uniform vec4 lineColor;
uniform float width;
uniform float height;
uniform float lineThickness;
varying vec2 maskCoord;

bool differs(vec2 offset, bool inside)
{
    vec2 texel = vec2(1.0 / width, 1.0 / height);
    return (texture2D(mask, maskCoord + offset * texel).r > 0.5) != inside;
}

void main()
{
    bool inside = texture2D(mask, maskCoord).r > 0.5;
    // Half a pixel more, so the thinnest line still reaches the neighbours.
    float reach = max(1.0, floor(lineThickness + 0.5));
    float diagonal = floor(reach * 0.7071 + 0.5);
    bool edge = differs(vec2(1.0, 0.0), inside) || differs(vec2(-1.0, 0.0), inside)
        || differs(vec2(0.0, 1.0), inside) || differs(vec2(0.0, -1.0), inside)
        || differs(vec2(reach, 0.0), inside) || differs(vec2(-reach, 0.0), inside)
        || differs(vec2(0.0, reach), inside) || differs(vec2(0.0, -reach), inside)
        || differs(vec2(diagonal, diagonal), inside) || differs(vec2(-diagonal, diagonal), inside)
        || differs(vec2(diagonal, -diagonal), inside) || differs(vec2(-diagonal, -diagonal), inside);
    gl_FragColor = edge ? vec4(lineColor.rgb, 1.0) : vec4(0.0);
}
