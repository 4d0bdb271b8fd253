#version 120
// Full-view quad: corners pass through; the mask is sampled across the view.
varying vec2 maskCoord;

void main()
{
    maskCoord = gl_Vertex.xy * 0.5 + 0.5;
    gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0);
}
